// The running-instance probe against small servers that answer well, badly or never.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>

#include "platform/deneme_sunucusu.hpp"
#include "platform/yoklama.hpp"

namespace zarv::deneme {
namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

std::string yonlendir(int kod, const std::string& konum) {
    return yanit(kod, "Location: " + konum + "\r\n");
}

// GET /zincir/N redirects to N-1 and /zincir/0 answers 204. The hops take turns through the
// five redirect codes and three forms of Location (absolute URL, absolute path, relative).
// Anything but a GET over HTTP/1.1 gets 405, so a true result also shows every hop was a GET.
DenemeSunucusu::Isleyici zincir(std::chrono::milliseconds gecikme = 0ms) {
    return [gecikme](Baglanti& b) {
        const std::string satir = b.istekSatiri();
        const std::string yol = Baglanti::getYolu(satir);
        if (gecikme > 0ms && !b.bekle(gecikme)) return;
        const std::string onek = "/zincir/";
        if (yol.rfind(onek, 0) != 0) {
            b.yaz(yanit(yol.empty() ? 405 : 404));
            return;
        }
        const int n = std::stoi(yol.substr(onek.size()));
        if (n == 0) {
            b.yaz(BOS_204);
            return;
        }
        constexpr int KODLAR[] = {301, 302, 303, 307, 308};
        const std::string sonraki = std::to_string(n - 1);
        const std::string konum =
            n % 3 == 0   ? "http://127.0.0.1:" + std::to_string(b.yerelPort()) + onek + sonraki
            : n % 3 == 1 ? onek + sonraki
                         : sonraki;
        b.yaz(yonlendir(KODLAR[n % 5], konum));
    };
}

// A second server for redirects that leave the first one.
DenemeSunucusu& hedef() {
    static DenemeSunucusu sunucu(zincir());
    return sunucu;
}

struct YoklamaDurumu {
    const char* ad;
    DenemeSunucusu::Isleyici isleyici;  // empty: nothing listens
    const char* yol;
    bool beklenen;
};

void PrintTo(const YoklamaDurumu& durum, std::ostream* os) { *os << durum.ad; }

const YoklamaDurumu DURUMLAR[] = {
    {"204", cevapla(BOS_204), "/__nabiz", true},
    {"204_http10", cevapla("HTTP/1.0 204 No Content\r\n\r\n"), "/", true},
    {"100_sonra_204", cevapla("HTTP/1.1 100 Continue\r\n\r\n" + BOS_204), "/", true},
    {"200", cevapla(yanit(200)), "/", false},
    {"201", cevapla(yanit(201)), "/", false},
    {"404", cevapla(yanit(404)), "/", false},
    {"500", cevapla(yanit(500)), "/", false},
    {"on_yonlendirme", zincir(), "/zincir/10", true},
    {"on_bir_yonlendirme", zincir(), "/zincir/11", false},
    {"konumsuz_302", cevapla(yanit(302)), "/", false},
    {"bos_konumlu_302", cevapla(yonlendir(302, "")), "/", false},
    {"izlenmeyen_300",
     [](Baglanti& b) {
         b.istekSatiri();
         b.yaz(yonlendir(300, hedef().url("/zincir/0")));
     },
     "/", false},
    {"baska_sunucuya",
     [](Baglanti& b) {
         b.istekSatiri();
         b.yaz(yonlendir(307, hedef().url("/zincir/2")));
     },
     "/", true},
    {"localhost_adina",
     [](Baglanti& b) {
         b.istekSatiri();
         b.yaz(yonlendir(302, "http://localhost:" + std::to_string(hedef().port()) + "/zincir/0"));
     },
     "/", true},
    {"httpse", cevapla(yonlendir(302, "https://127.0.0.1:1/")), "/", false},
    {"dosyaya", cevapla(yonlendir(302, "file:///etc/hostname")), "/", false},
    {"sonsuz_govdeli_yonlendirme",
     [](Baglanti& b) {
         if (Baglanti::getYolu(b.istekSatiri()) == "/son") {
             b.yaz(BOS_204);
             return;
         }
         b.yaz("HTTP/1.1 302 Found\r\nLocation: /son\r\n\r\n");
         const std::string parca(16384, 'z');
         while (b.yaz(parca)) {
         }
     },
     "/", true},
    {"200_sonsuz_govde", sonsuzGovde("HTTP/1.1 200 OK\r\n\r\n"), "/", false},
    {"204_ardindan_sonsuz_bayt", sonsuzGovde(BOS_204), "/", true},
    {"hemen_sifirlar", hemenKapat(), "/", false},
    {"bos_yanit", cevapla(""), "/", false},
    {"baska_protokol", cop(), "/", false},
    {"reddedilir", {}, "/", false},
};

// A proxy in every variable that names one, on a port where nothing listens: any request
// sent through it would fail.
class OluVekil {
  public:
    OluVekil() {
        const std::string vekil = "http://127.0.0.1:" + std::to_string(kapaliPort());
        for (const char* ad :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ata(ad, vekil);
        }
        ata("no_proxy", "");
        ata("NO_PROXY", "");
    }
    ~OluVekil() {
        for (const auto& [ad, eski] : eskiler_) {
            if (eski) {
                ::setenv(ad.c_str(), eski->c_str(), 1);
            } else {
                ::unsetenv(ad.c_str());
            }
        }
    }

  private:
    void ata(const char* ad, const std::string& deger) {
        const char* eski = std::getenv(ad);
        eskiler_.emplace_back(ad, eski ? std::optional<std::string>(eski) : std::nullopt);
        ::setenv(ad, deger.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> eskiler_;
};

class Yoklama : public ::testing::TestWithParam<std::tuple<YoklamaDurumu, bool>> {};

// Every outcome comes well before a generous time-out: the body is never waited for, and
// a failure is not a time-out. The same with a dead proxy configured everywhere.
TEST_P(Yoklama, SonucVeHiz) {
    const auto& [durum, vekilli] = GetParam();
    std::optional<OluVekil> vekil;
    if (vekilli) vekil.emplace();
    std::optional<DenemeSunucusu> sunucu;
    std::string url = "http://127.0.0.1:" + std::to_string(kapaliPort()) + durum.yol;
    if (durum.isleyici) {
        sunucu.emplace(durum.isleyici);
        ASSERT_TRUE(sunucu->bagli());
        url = sunucu->url(durum.yol);
    }
    const auto bas = Saat::now();
    EXPECT_EQ(nabizYanitliyor(url, 20s), durum.beklenen);
    EXPECT_LT(Saat::now() - bas, 8s);
}

INSTANTIATE_TEST_SUITE_P(Durumlar, Yoklama,
                         ::testing::Combine(::testing::ValuesIn(DURUMLAR), ::testing::Bool()),
                         [](const auto& bilgi) {
                             return std::string(std::get<0>(bilgi.param).ad) +
                                    (std::get<1>(bilgi.param) ? "_olu_vekille" : "");
                         });

struct SureDurumu {
    const char* ad;
    DenemeSunucusu::Isleyici isleyici;
    const char* yol;
    std::chrono::milliseconds sure;
    bool beklenen;
    std::chrono::milliseconds enAz;  // generous bounds: machines are shared and noisy
    std::chrono::milliseconds enCok;
};

void PrintTo(const SureDurumu& durum, std::ostream* os) { *os << durum.ad; }

const SureDurumu SURE_DURUMLARI[] = {
    {"hic_yanitlamaz", sessiz(), "/", 500ms, false, 400ms, 5s},
    {"basi_gec_gelir", gecikmeli(1500ms, BOS_204), "/", 500ms, false, 400ms, 5s},
    {"sure_icinde_gelir", gecikmeli(300ms, BOS_204), "/", 5s, true, 0ms, 5s},
    // Each hop alone is well within the time-out, the chain is not: one deadline for all.
    {"zincir_sureyi_asar", zincir(300ms), "/zincir/5", 800ms, false, 600ms, 5s},
    {"zincir_surede_biter", zincir(200ms), "/zincir/3", 10s, true, 0ms, 8s},
};

class YoklamaSuresi : public ::testing::TestWithParam<SureDurumu> {};

TEST_P(YoklamaSuresi, TekSureHerSeyiKapsar) {
    const SureDurumu& durum = GetParam();
    DenemeSunucusu sunucu(durum.isleyici);
    ASSERT_TRUE(sunucu.bagli());
    const auto bas = Saat::now();
    EXPECT_EQ(nabizYanitliyor(sunucu.url(durum.yol), durum.sure), durum.beklenen);
    const auto gecen = Saat::now() - bas;
    EXPECT_GE(gecen, durum.enAz);
    EXPECT_LT(gecen, durum.enCok);
}

INSTANTIATE_TEST_SUITE_P(Durumlar, YoklamaSuresi, ::testing::ValuesIn(SURE_DURUMLARI),
                         [](const auto& bilgi) { return std::string(bilgi.param.ad); });

}  // namespace
}  // namespace zarv::deneme
