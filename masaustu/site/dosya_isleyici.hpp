// Static files of the site tree: content types, directory redirects, byte ranges and the
// conditional headers of a tree without validators.
#pragma once

#include "site/agac.hpp"
#include "sunum/cevap.hpp"

namespace zarv {

class DosyaIsleyici {
  public:
    explicit DosyaIsleyici(const SiteAgaci& agac) : agac_(agac) {}

    void operator()(const Istek& istek, Cevap& cevap) const;
    // The same, for a caller that has already made the request path's tree name.
    void operator()(const Istek& istek, Cevap& cevap, std::string_view ad) const;

  private:
    const SiteAgaci& agac_;
};

}  // namespace zarv
