// A page request with a body of hundreds of megabytes, which no handler reads: the host reads
// it through in small pieces and drops it, so its memory stays flat, answers with the page,
// and the connection goes on with the next request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kisa_sunucu.hpp"

using namespace zarv::deneme;
using Saat = std::chrono::steady_clock;

namespace {

constexpr std::size_t MB = 1024 * 1024;
// The host's peak may rise this far above where it stood while the body streams through.
constexpr long TEPE_PAYI_KB = 16 * 1024;

struct Durum {
    const char* ad;
    std::size_t boyut;
    bool parcali;  // Transfer-Encoding: chunked, else Content-Length
};

bool govdeGonder(int fd, const Durum& d) {
    std::string bas = "POST /index.html HTTP/1.1\r\nHost: x\r\n";
    bas += d.parcali ? "Transfer-Encoding: chunked\r\n\r\n"
                     : "Content-Length: " + std::to_string(d.boyut) + "\r\n\r\n";
    if (!hepsiniGonder(fd, bas)) return false;
    const std::string parca(MB, 'z');
    char parcaBasi[32];
    std::snprintf(parcaBasi, sizeof parcaBasi, "%zx\r\n", parca.size());
    for (std::size_t gonderilen = 0; gonderilen < d.boyut; gonderilen += parca.size()) {
        if (d.parcali && !hepsiniGonder(fd, parcaBasi)) return false;
        if (!hepsiniGonder(fd, parca)) return false;
        if (d.parcali && !hepsiniGonder(fd, "\r\n")) return false;
    }
    return !d.parcali || hepsiniGonder(fd, "0\r\n\r\n");
}

void tur(KisaSunucu& sunucu, int no, const Durum& d) {
    const Olcum once = sunucu.turBasi();
    const auto sayfa = iste(KISA_PORT, "/index.html");
    ASSERT_TRUE(sayfa.has_value());
    sunucu.tepeyiSifirla();
    const long tabanKb = sunucu.olc().rssKb;

    const int fd = baglan(KISA_PORT);
    ASSERT_GE(fd, 0);
    YanitOkuyucu okuyucu(fd);
    const auto t0 = Saat::now();
    const bool gitti = govdeGonder(fd, d);
    const auto yanit = okuyucu.oku();
    const double sure = std::chrono::duration<double>(Saat::now() - t0).count();
    const long tepeKb = sunucu.olc().tepeRssKb;
    hepsiniGonder(fd, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto sonraki = okuyucu.oku();
    ::close(fd);
    const Olcum sonra = sunucu.sakinles(once);

    char ayrinti[256];
    std::snprintf(ayrinti, sizeof ayrinti,
                  "%s govde %zu MB, %.1f s; host tepe %.1f MB (govde oncesi %.1f MB)", d.ad,
                  d.boyut / MB, sure, megabayt(tepeKb), megabayt(tabanKb));
    olcumYaz("buyuk govde", no, once, sonra, ayrinti);

    EXPECT_TRUE(gitti);
    ASSERT_TRUE(yanit.has_value());
    EXPECT_EQ(yanit->durum, 200u);
    EXPECT_EQ(yanit->govde, sayfa->govde);
    EXPECT_LE(tepeKb, tabanKb + TEPE_PAYI_KB);
    ASSERT_TRUE(sonraki.has_value()) << "the connection did not go on";
    EXPECT_EQ(sonraki->durum, 204u);
    geriDondu(no, once, sonra);
}

TEST(BuyukGovde, SayfayaGidenGovdeAkarGecerBellekDuzKalir) {
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    for (const Durum& d : {Durum{"Content-Length ile", 256 * MB, false},
                           Durum{"parcali", 128 * MB, true}}) {
        for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no, d);
    }
    EXPECT_TRUE(sunucu.yasiyor());
}

}  // namespace
