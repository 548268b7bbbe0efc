// The Range header parser and the multipart layout. Input: one byte choosing the size of the
// representation, then the header value.
//
// Holds for every header: each range produced lies inside the representation, there are at
// most EN_COK_ARALIK of them and together no more bytes than the whole, so an answer is
// bounded by the file; a multipart body written for them reads back as the same ranges.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_ortak.hpp"
#include "site/aralik.hpp"

using namespace zarv;
using namespace zarv::fuzz;

namespace {

// Small sizes where a body can be built and read back, and the edges of 64 bits.
std::uint64_t boyutSec(std::uint8_t secim) {
    static constexpr std::uint64_t BUYUKLER[] = {4038,
                                                 65536,
                                                 1u << 20,
                                                 std::uint64_t{1} << 32,
                                                 std::uint64_t{1} << 53,
                                                 std::numeric_limits<std::int64_t>::max(),
                                                 std::numeric_limits<std::uint64_t>::max() - 1,
                                                 std::numeric_limits<std::uint64_t>::max()};
    if (secim < 200) return secim;
    return BUYUKLER[(secim - 200) % std::size(BUYUKLER)];
}

// Reads a multipart body back: each part names its range and carries exactly its bytes.
void cokluParcaOku(std::string_view govde, std::string_view sinir,
                   std::span<const Aralik> araliklar, std::uint64_t boyut, std::string_view veri) {
    const std::string ayrac = "--" + std::string(sinir) + "\r\n";
    std::size_t yer = 0;
    for (const Aralik& a : araliklar) {
        if (&a != araliklar.data()) {
            ZORUNLU(govde.substr(yer, 2) == "\r\n");
            yer += 2;
        }
        ZORUNLU(govde.substr(yer, ayrac.size()) == ayrac);
        yer += ayrac.size();
        const std::string aralikSatiri = "Content-Range: " + icerikAraligi(a, boyut) + "\r\n";
        ZORUNLU(govde.substr(yer, aralikSatiri.size()) == aralikSatiri);
        const std::size_t basSonu = govde.find("\r\n\r\n", yer);
        ZORUNLU(basSonu != std::string_view::npos);
        yer = basSonu + 4;
        ZORUNLU(govde.substr(yer, a.uzunluk) == veri.substr(a.bas, a.uzunluk));
        yer += a.uzunluk;
    }
    ZORUNLU(govde.substr(yer) == "\r\n--" + std::string(sinir) + "--\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* girdi, std::size_t uzunluk) {
    if (uzunluk == 0) return 0;
    const std::uint64_t boyut = boyutSec(girdi[0]);
    const std::string_view baslik(reinterpret_cast<const char*>(girdi + 1), uzunluk - 1);
    const AralikCozumu cozum = aralikCoz(baslik, boyut);

    if (boyut == 0) ZORUNLU(cozum.karar == AralikKarari::yoksay);
    if (cozum.karar != AralikKarari::araliklar) {
        ZORUNLU(cozum.araliklar.empty());
        return 0;
    }
    ZORUNLU(!cozum.araliklar.empty() && cozum.araliklar.size() <= EN_COK_ARALIK);
    std::uint64_t toplam = 0;
    for (const Aralik& a : cozum.araliklar) {
        ZORUNLU(a.uzunluk > 0 && a.bas < boyut && a.uzunluk <= boyut - a.bas);
        ZORUNLU(a.uzunluk <= boyut - toplam);
        toplam += a.uzunluk;
        const std::string deger = icerikAraligi(a, boyut);
        ZORUNLU(deger == "bytes " + std::to_string(a.bas) + "-" +
                             std::to_string(a.bas + (a.uzunluk - 1)) + "/" + std::to_string(boyut));
    }
    if (boyut > 65536) return 0;

    std::string veri(static_cast<std::size_t>(boyut), '\0');
    for (std::size_t i = 0; i < veri.size(); ++i) veri[i] = static_cast<char>('a' + i % 23);
    ParcaGovde::value_type govde;
    const std::string_view sinir = cokluParcaSiniri();
    cokluParcaYaz(govde, cozum.araliklar, boyut, "text/plain", sinir,
                  [&](const Aralik& a) { return std::string_view(veri).substr(a.bas, a.uzunluk); });
    // Bounded: the bytes of the ranges plus a head of bounded size for each part.
    ZORUNLU(ParcaGovde::size(govde) <= toplam + (cozum.araliklar.size() + 1) * 160);
    std::string metin;
    for (const auto& p : govde.parcalar)
        metin.append(p.veri ? p.veri : govde.sahip.data() + p.ofset, p.uzunluk);
    cokluParcaOku(metin, sinir, cozum.araliklar, boyut, veri);
    return 0;
}
