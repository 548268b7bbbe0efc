#include "site/aralik.hpp"

#include <algorithm>
#include <boost/beast/core/string.hpp>
#include <limits>
#include <random>

#include "temel/metin.hpp"

namespace zarv {

namespace {

constexpr std::uint64_t EN_BUYUK = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t SINIR_UZUNLUGU = 30;

// Decimal digits only. RFC 9110 sets no limit on their count: a value too large for 64 bits
// saturates, since it lies past the end of any representation just the same.
bool sayiOku(std::string_view s, std::uint64_t& n) {
    if (s.empty()) return false;
    n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        const auto rakam = static_cast<std::uint64_t>(c - '0');
        n = n > (EN_BUYUK - rakam) / 10 ? EN_BUYUK : n * 10 + rakam;
    }
    return true;
}

enum class Oge { gecersiz, disarida, tamam };

// One range: "first-last", "first-" or "-suffix" (RFC 9110 section 14.1.1).
// `boyut` is never 0 here.
Oge ogeCoz(std::string_view oge, std::uint64_t boyut, Aralik& aralik) {
    const std::size_t tire = oge.find('-');
    if (tire == std::string_view::npos) return Oge::gecersiz;
    const std::string_view ilkMetin = oge.substr(0, tire);
    const std::string_view sonMetin = oge.substr(tire + 1);
    std::uint64_t ilk = 0;
    std::uint64_t son = EN_BUYUK;
    if (ilkMetin.empty()) {
        if (!sayiOku(sonMetin, son)) return Oge::gecersiz;
        if (son == 0) return Oge::disarida;  // a suffix of no bytes is unsatisfiable
        const std::uint64_t n = std::min(son, boyut);
        aralik = {boyut - n, n};
        return Oge::tamam;
    }
    if (!sayiOku(ilkMetin, ilk)) return Oge::gecersiz;
    if (!sonMetin.empty() && (!sayiOku(sonMetin, son) || son < ilk)) return Oge::gecersiz;
    if (ilk >= boyut) return Oge::disarida;
    son = std::min(son, boyut - 1);
    aralik = {ilk, son - ilk + 1};
    return Oge::tamam;
}

}  // namespace

AralikCozumu aralikCoz(std::string_view baslik, std::uint64_t boyut) {
    // Some clients send a Range with every request; for empty content a 416 would only hurt.
    if (boyut == 0) return {};
    baslik = kirp(baslik);
    const std::size_t esit = baslik.find('=');
    // Range units compare case-insensitively; an unknown unit must be ignored.
    if (esit == std::string_view::npos ||
        !boost::beast::iequals(baslik.substr(0, esit), std::string_view("bytes")))
        return {};

    AralikCozumu cozum;
    std::string_view kume = baslik.substr(esit + 1);
    std::size_t ogeSayisi = 0;
    std::uint64_t toplam = 0;
    for (;;) {
        const std::size_t virgul = kume.find(',');
        // Empty list elements are allowed and skipped (RFC 9110 section 5.6.1).
        if (const std::string_view metin = kirp(kume.substr(0, virgul)); !metin.empty()) {
            if (++ogeSayisi > EN_COK_ARALIK) return {};
            Aralik aralik{};
            switch (ogeCoz(metin, boyut, aralik)) {
                case Oge::gecersiz:
                    return {};
                case Oge::disarida:
                    break;
                case Oge::tamam:
                    // More bytes than the whole: a confused client or an attempt to make us
                    // send the same bytes many times. Send the whole once instead.
                    if (aralik.uzunluk > boyut - toplam) return {};
                    toplam += aralik.uzunluk;
                    cozum.araliklar.push_back(aralik);
                    break;
            }
        }
        if (virgul == std::string_view::npos) break;
        kume.remove_prefix(virgul + 1);
    }
    if (ogeSayisi == 0) return {};
    cozum.karar = cozum.araliklar.empty() ? AralikKarari::karsilanamaz : AralikKarari::araliklar;
    return cozum;
}

std::string icerikAraligi(const Aralik& aralik, std::uint64_t boyut) {
    return "bytes " + std::to_string(aralik.bas) + "-" +
           std::to_string(aralik.bas + aralik.uzunluk - 1) + "/" + std::to_string(boyut);
}

std::string_view cokluParcaSiniri() {
    static const std::string sinir = [] {
        static constexpr std::string_view ONALTILIK = "0123456789abcdef";
        std::random_device kaynak;
        std::string s;
        for (std::size_t i = 0; i < SINIR_UZUNLUGU; ++i) s += ONALTILIK[kaynak() % 16];
        return s;
    }();
    return sinir;
}

void cokluParcaYaz(ParcaGovde::value_type& govde, std::span<const Aralik> araliklar,
                   std::uint64_t boyut, std::string_view icerikTuru, std::string_view sinir,
                   const std::function<std::string_view(const Aralik&)>& veri) {
    std::string bas;
    for (const Aralik& aralik : araliklar) {
        bas.clear();
        if (&aralik != araliklar.data()) bas += "\r\n";
        bas.append("--").append(sinir).append("\r\nContent-Range: ");
        bas.append(icerikAraligi(aralik, boyut)).append("\r\n");
        if (!icerikTuru.empty()) bas.append("Content-Type: ").append(icerikTuru).append("\r\n");
        bas += "\r\n";
        govde.sahipEkle(bas);
        govde.ekle(veri(aralik));
    }
    bas.assign("\r\n--").append(sinir).append("--\r\n");
    govde.sahipEkle(bas);
}

}  // namespace zarv
