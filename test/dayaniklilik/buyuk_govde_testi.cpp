// A page request with a body of hundreds of megabytes, which no handler reads: the host reads
// it through in small pieces and drops it, so its memory stays flat, answers with the page,
// and the connection goes on with the next request. A body line that never ends is refused.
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
    for (const Durum& d :
         {Durum{"Content-Length ile", 256 * MB, false}, Durum{"parcali", 128 * MB, true}}) {
        for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no, d);
    }
    EXPECT_TRUE(sunucu.yasiyor());
}

// A chunk line, chunk extension or trailer that never ends is refused once it outgrows the
// head limit: the client gets 400, and however much it goes on sending, the host holds no
// more of it.
TEST(BuyukGovde, BitmeyenSatirReddedilirBellekDuzKalir) {
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    const std::string parcali =
        "POST /__nabiz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Satir {
        const char* ad;
        std::string bas;
        char dolgu;
    };
    const std::string dolgu(MB, 'a');
    for (const Satir& s :
         {Satir{"parca uzantisi", parcali + "1;", 'a'}, Satir{"parca boyu", parcali, '0'},
          Satir{"sonek", parcali + "0\r\nX-Son: ", 'a'}}) {
        const Olcum once = sunucu.turBasi();
        const long tabanKb = once.rssKb;
        const int fd = baglan(KISA_PORT);
        ASSERT_GE(fd, 0);
        YanitOkuyucu okuyucu(fd);
        const std::string parca(MB, s.dolgu);
        bool gitti = hepsiniGonder(fd, s.bas);
        // 64 MB, or as much as the host takes before it closes.
        for (int i = 0; i < 64 && gitti; ++i) gitti = hepsiniGonder(fd, parca);
        const auto yanit = okuyucu.oku();
        ::close(fd);
        const long tepeKb = sunucu.olc().tepeRssKb;
        const Olcum sonra = sunucu.sakinles(once);
        char ayrinti[160];
        std::snprintf(ayrinti, sizeof ayrinti, "bitmeyen %s: host tepe %.1f MB", s.ad,
                      megabayt(tepeKb));
        olcumYaz("buyuk govde", 1, once, sonra, ayrinti);
        ASSERT_TRUE(yanit.has_value()) << s.ad;
        EXPECT_EQ(yanit->durum, 400u) << s.ad;
        EXPECT_FALSE(gitti) << s.ad << ": the host read all of it";
        EXPECT_LE(tepeKb, tabanKb + TEPE_PAYI_KB) << s.ad;
        EXPECT_EQ(sonra.fdSayisi, once.fdSayisi) << s.ad;
    }
    EXPECT_TRUE(sunucu.yasiyor());
}

}  // namespace
