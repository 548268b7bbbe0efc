// The whole way from a client's bytes to the server's, in process, over the fixture tree: one
// connection over the test stream, its framing (bodies, chunks, trailers, codings, versions,
// Expect, pipelining), the router, the handlers and the answers on the wire.
//
// The first two bytes choose how the server receives the rest (the most one read gives, and
// into how many pieces the client cuts it) and whether the head deadline fires at the end.
// Holds for every input: nothing crashes or leaks; once the client closes, the connection has
// ended; what the server wrote is a sequence of whole answers, each of a status the host gives
// and of bounded size; an answer that closes the connection is the last.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "destek/baglanti_duzenegi.hpp"
#include "fuzz_ortak.hpp"

using namespace zarv;
using namespace zarv::fuzz;

namespace {

// Multipart heads and framing: far less than this for at most EN_COK_ARALIK parts.
constexpr std::size_t BAS_PAYI = 64 * 1024;
constexpr std::size_t OKUMA_BOYLARI[] = {0, 1, 2, 3, 7, 16, 100, 1000};

const std::set<unsigned> DURUMLAR = {100, 200, 204, 206, 301, 304, 400, 404,
                                     412, 414, 416, 431, 500, 501, 505};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    if (boyut < 2) return 0;
    const Kurulum& k = kurulum();
    const std::size_t okumaBoyu = OKUMA_BOYLARI[veri[0] % std::size(OKUMA_BOYLARI)];
    const bool sureDolar = (veri[0] & 0x80) != 0;
    const std::size_t parcaSayisi = 1 + veri[1] % 4;
    const std::string_view istek(reinterpret_cast<const char*>(veri + 2), boyut - 2);

    std::string tel;
    {
        deneme::Duzenek d(k.yonlendirici, {std::chrono::seconds(10)}, okumaBoyu);
        const std::size_t parca = istek.size() / parcaSayisi + 1;
        for (std::size_t i = 0; i < istek.size(); i += parca) d.gonder(istek.substr(i, parca));
        if (sureDolar) {
            deneme::SahteZamanlayici::hepsiniDoldur();
            d.isle();
        }
        d.kapat();
        ZORUNLU(d.bitti());
        tel = d.al();
    }
    const auto yanitlar = deneme::yanitlariAyir(tel);
    ZORUNLU(yanitlar.has_value());
    for (std::size_t i = 0; i < yanitlar->size(); ++i) {
        const deneme::AlinanYanit& y = (*yanitlar)[i];
        ZORUNLU(DURUMLAR.contains(y.durum));
        ZORUNLU(y.govde.size() <= 2 * k.enBuyukDosya + BAS_PAYI);
        const auto baglanti = y.alanlar.find(http::field::connection);
        const bool kapatir = baglanti != y.alanlar.end() && baglanti->value() == "close";
        ZORUNLU(!kapatir || i + 1 == yanitlar->size());
    }
    return 0;
}
