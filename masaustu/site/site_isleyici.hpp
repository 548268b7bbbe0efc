// Answers every request but the heartbeat: pages with the heartbeat script, the rest through
// the static-file handler.
#pragma once

#include "site/agac.hpp"
#include "site/dosya_isleyici.hpp"
#include "sunum/cevap.hpp"

namespace zarv {

class SiteIsleyici {
  public:
    SiteIsleyici(const SiteAgaci& agac, const DosyaIsleyici& dosyalar)
        : agac_(agac), dosyalar_(dosyalar) {}

    void operator()(const Istek& istek, Cevap& cevap) const;

  private:
    const SiteAgaci& agac_;
    const DosyaIsleyici& dosyalar_;
};

}  // namespace zarv
