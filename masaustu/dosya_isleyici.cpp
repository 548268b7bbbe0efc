/*
 * Answers every request by setting status 404 and nothing else.
 */
#include "dosya_isleyici.hpp"

namespace zarv {
void DosyaIsleyici::operator()(const Istek&, Cevap& cevap) const {
    cevap.result(http::status::not_found);
}
}  // namespace zarv
