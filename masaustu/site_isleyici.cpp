/*
 * Hands every request straight to the static-file handler, with no page handling.
 */
#include "site_isleyici.hpp"

namespace zarv {
void SiteIsleyici::operator()(const Istek& istek, Cevap& cevap) const { dosyalar_(istek, cevap); }
}  // namespace zarv
