// The path router: one exact route and one catch-all, for any method and any host name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sunum/cevap.hpp"

namespace zarv {

using Isleyici = std::function<void(const Istek&, Cevap&)>;

class Yonlendirici {
  public:
    // "/" catches every path no other route matches exactly.
    void ekle(std::string yol, Isleyici isleyici);

    // Decodes the target, redirects a path not in clean form, else runs the matching handler.
    void yonlendir(const http::request_header<>& bas, Cevap& cevap) const;

  private:
    struct Rota {
        std::string yol;
        Isleyici isleyici;
    };
    std::vector<Rota> rotalar_;
};

// Splits a request target into its raw path and raw query; false when it is no origin-form,
// absolute-form or (for CONNECT) authority-form target, or its percent-escapes are broken.
// The raw parts are views into `hedef`.
struct Hedef {
    std::string_view hamYol;
    std::string yol;  // decoded
    std::string_view hamSorgu;
};
bool hedefCoz(std::string_view hedef, bool connectMi, Hedef& cozum);

}  // namespace zarv
