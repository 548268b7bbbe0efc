/*
 * Turns an answer into a fixed plain-text reply carrying the given status.
 */
#include "sunum/cevap.hpp"

namespace zarv {

void duzMetinCevabi(Cevap& cevap, http::status durum, std::string_view metin) {
    cevap.result(durum);
    cevap.set(http::field::content_type, "text/plain; charset=utf-8");
    cevap.set("X-Content-Type-Options", "nosniff");
    // Drops earlier pieces and owned bytes, so only `metin` is sent.
    cevap.body().temizle();
    cevap.body().ekle(metin);
}

}  // namespace zarv
