// Lexical path cleaning and the tree's name rule, then the same path through the router and
// both handlers over the fixture tree. Input: one mode byte, then a decoded request path.
//
// Holds for every path: its tree name is valid (for valid UTF-8) and has no ".." element;
// cleaning and naming are idempotent; and the router and the handlers agree on what the path
// names: a 200 carries exactly the bytes of the tree entry that agacAdi names, and a miss
// means the tree has no such file.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_ortak.hpp"
#include "temel/metin.hpp"
#include "temel/yol.hpp"
#include "yasam/nabiz.hpp"

using namespace zarv;
using namespace zarv::fuzz;

namespace {

void adKurallari(std::string_view yol) {
    const std::string ad = agacAdi(yol);
    ZORUNLU(!ad.empty() && ad.front() != '/');
    if (ad != ".") {
        for (std::size_t i = 0; i <= ad.size();) {
            const std::size_t bolu = std::min(ad.find('/', i), ad.size());
            const std::string_view oge = std::string_view(ad).substr(i, bolu - i);
            ZORUNLU(!oge.empty() && oge != "." && oge != "..");
            i = bolu + 1;
        }
    }
    if (utf8GecerliMi(yol)) ZORUNLU(adGecerliMi(ad));
    ZORUNLU(agacAdi(ad) == ad);
    ZORUNLU(agacAdi("/" + ad) == ad);

    const std::string temiz = istekYoluTemizle(yol);
    ZORUNLU(!temiz.empty() && temiz.front() == '/');
    ZORUNLU(istekYoluTemizle(temiz) == temiz);
    ZORUNLU(istekYoluTemizMi(temiz));
    ZORUNLU(istekYoluTemizMi(yol) == (temiz == yol));
    ZORUNLU(agacAdi(temiz) == ad);  // the router's redirect names the same entry
    const std::string sade = yolTemizle(yol);
    ZORUNLU(yolTemizle(sade) == sade);
}

// A raw target whose decoded path is `yol`. With `noktaKacir`, dots are escaped, so dot
// elements pass the router (which checks the raw path) and reach the handlers' own cleaning.
std::string hamHedef(std::string_view yol, bool noktaKacir) {
    static constexpr char ONALTILIK[] = "0123456789ABCDEF";
    std::string ham;
    if (yol.empty() || yol.front() != '/') ham += '/';
    for (const char c : yol) {
        const auto b = static_cast<unsigned char>(c);
        const bool duz = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                         (b >= '0' && b <= '9') || b == '/' || b == '-' || b == '_' || b == '~' ||
                         b == '@' || (b == '.' && !noktaKacir);
        if (duz) {
            ham += c;
        } else {
            ham += '%';
            ham += ONALTILIK[b >> 4];
            ham += ONALTILIK[b & 15];
        }
    }
    return ham;
}

bool bitiyor(std::string_view s, std::string_view son) {
    return s.size() >= son.size() && s.substr(s.size() - son.size()) == son;
}

void yonlendirmeUyumu(std::string_view girdi, std::uint8_t kip) {
    static const http::verb YONTEMLER[] = {http::verb::get, http::verb::head, http::verb::post};
    const Kurulum& k = kurulum();
    const std::string ham = hamHedef(girdi, (kip & 1) != 0);
    http::request_header<> bas;
    bas.method(YONTEMLER[(kip >> 1) % 3]);
    bas.target(ham);
    bas.version(11);
    Cevap cevap;
    k.yonlendirici.yonlendir(bas, cevap);
    const unsigned durum = cevap.result_int();

    const std::string temizHam = istekYoluTemizle(ham);
    if (temizHam != ham) {
        ZORUNLU(durum == 301 && cevap[http::field::location] == temizHam);
        return;
    }
    // The decoded path that the handlers see.
    const std::string yol =
        !girdi.empty() && girdi.front() == '/' ? std::string(girdi) : "/" + std::string(girdi);
    if (yol == NABIZ_YOLU) {
        ZORUNLU(durum == 204);
        return;
    }

    const std::string govde = govdeMetni(cevap);
    // A page is decided on the name that is opened, escaped dot elements resolved: every
    // page's file goes out with the heartbeat script, whatever path reached it.
    const std::string sayfa = agacAdi(bitiyor(yol, "/") ? yol + "index.html" : yol);
    if (bitiyor(sayfa, ".html")) {
        std::string_view icerik;
        const bool var = k.agac.dosyaGorunumu(sayfa, icerik) == AgacHatasi::yok;
        ZORUNLU(durum == (var ? 200u : 404u));
        if (!var) k.agac.dosyaGorunumu("404.html", icerik);
        const std::size_t betik = govde.find(NABIZ_BETIGI);
        ZORUNLU(betik != std::string::npos);
        ZORUNLU(govde.substr(0, betik) + govde.substr(betik + NABIZ_BETIGI.size()) == icerik);
        return;
    }
    Tutamac dosya;
    const bool acildi = k.agac.tutamacAc(agacAdi(yol), dosya) == AgacHatasi::yok;
    if (acildi && !dosya.dizinMi()) {
        ZORUNLU(durum == 200);
        ZORUNLU(govde == dosya.gorunum(static_cast<std::size_t>(dosya.boyut())));
    } else if (acildi) {
        ZORUNLU(durum == 301 && bitiyor(cevap[http::field::location], "/"));
    } else {
        ZORUNLU(durum == 404 || durum == 500);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    if (boyut == 0) return 0;
    const std::string_view yol(reinterpret_cast<const char*>(veri + 1), boyut - 1);
    adKurallari(yol);
    yonlendirmeUyumu(yol, veri[0]);
    return 0;
}
