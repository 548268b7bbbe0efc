// A thousand requests written back to back on one connection, without waiting for answers:
// each is answered, in the order asked, and the connection stays open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "kisa_sunucu.hpp"

using namespace zarv::deneme;

namespace {

constexpr int ISTEK_SAYISI = 1000;

// Request i and what its answer must be. The redirect echoes i in its Location, so a
// reordering or a lost answer cannot go unseen.
struct Beklenen {
    std::string istek;
    unsigned durum;
    std::string konum;  // Location, when a redirect
    bool head = false;
};

Beklenen istekNo(int i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
        case 0:
            return {"GET /./sira?n=" + n + " HTTP/1.1\r\nHost: x\r\n\r\n", 301, "/sira?n=" + n};
        case 1:
            return {"GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n", 204, ""};
        case 2:
            return {"GET /index.html?n=" + n + " HTTP/1.1\r\nHost: x\r\n\r\n", 200, ""};
        default:
            return {"HEAD /assets/style.css HTTP/1.1\r\nHost: x\r\n\r\n", 200, "", true};
    }
}

void tur(KisaSunucu& sunucu, int no) {
    const Olcum once = sunucu.turBasi();
    const int fd = baglan(KISA_PORT);
    ASSERT_GE(fd, 0);
    std::string hepsi;
    for (int i = 0; i < ISTEK_SAYISI; ++i) hepsi += istekNo(i).istek;
    // Written from another thread, so neither side waits on a full buffer of the other.
    std::thread yazici([&] { hepsiniGonder(fd, hepsi); });

    YanitOkuyucu okuyucu(fd);
    int dogru = 0;
    int ilkYanlis = -1;
    std::string sayfa;
    for (int i = 0; i < ISTEK_SAYISI; ++i) {
        const Beklenen b = istekNo(i);
        const auto y = okuyucu.oku(b.head);
        if (!y) {
            ilkYanlis = i;
            break;
        }
        bool uyar = y->durum == b.durum;
        if (!b.konum.empty()) uyar = uyar && y->basliklar[http::field::location] == b.konum;
        if (b.head)
            uyar = uyar && y->govde.empty() && !y->basliklar[http::field::content_length].empty();
        if (i % 4 == 2) {
            if (sayfa.empty()) sayfa = y->govde;
            uyar = uyar && y->govde == sayfa && !sayfa.empty();
        }
        dogru += uyar;
        if (!uyar && ilkYanlis < 0) ilkYanlis = i;
    }
    yazici.join();
    hepsiniGonder(fd, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto sonraki = okuyucu.oku();
    ::close(fd);
    const Olcum sonra = sunucu.sakinles(once);

    char ayrinti[160];
    std::snprintf(ayrinti, sizeof ayrinti, "%d ardisik istek (%zu bayt), %d dogru sirada yanit",
                  ISTEK_SAYISI, hepsi.size(), dogru);
    olcumYaz("ardisik istekler", no, once, sonra, ayrinti);

    EXPECT_EQ(dogru, ISTEK_SAYISI) << "first wrong answer: request " << ilkYanlis;
    ASSERT_TRUE(sonraki.has_value());
    EXPECT_EQ(sonraki->durum, 204u);
    geriDondu(no, once, sonra);
}

TEST(ArdisikIstek, BinIstekSirasiylaYanitlanir) {
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no);
    EXPECT_TRUE(sunucu.yasiyor());
}

}  // namespace
