// Thousands of idle keep-alive connections cost the host a descriptor and a little memory
// each, nothing more: pages are served meanwhile, the idle ones stay usable past the head
// limit (only heads are timed), and what they held goes back to the system once they close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "kisa_sunucu.hpp"

using namespace zarv::deneme;
using Saat = std::chrono::steady_clock;

namespace {

constexpr std::size_t ISTENEN = 5000;
constexpr std::string_view NABIZ = "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n";

// Sends one heartbeat on every connection, then reads every answer; the number answered 204.
std::size_t hepsineNabiz(const std::vector<int>& fdler) {
    for (const int fd : fdler) hepsiniGonder(fd, NABIZ);
    std::size_t tamam = 0;
    for (const int fd : fdler) {
        const auto y = YanitOkuyucu(fd).oku();
        tamam += y && y->durum == 204;
    }
    return tamam;
}

void tur(KisaSunucu& sunucu, int no, std::size_t sayi) {
    const Olcum once = sunucu.turBasi();
    std::vector<int> fdler = baglantilarAc(sayi);
    const std::size_t acilan = fdler.size();
    const std::size_t ilkYanit = hepsineNabiz(fdler);
    const Olcum yukte = sunucu.olc();

    // Pages and files while all of them sit idle, for longer than the head limit.
    std::size_t sayfa = 0;
    std::size_t sayfaHata = 0;
    double enUzun = 0;
    const auto son = Saat::now() + 2s;
    while (Saat::now() < son) {
        for (const char* hedef : {"/index.html", "/assets/style.css", "/yok.html"}) {
            const auto t0 = Saat::now();
            const auto y = iste(KISA_PORT, hedef);
            enUzun = std::max(enUzun, std::chrono::duration<double>(Saat::now() - t0).count());
            ++sayfa;
            sayfaHata += !y || (y->durum != 200 && y->durum != 404);
        }
        std::this_thread::sleep_for(20ms);
    }
    const std::size_t ikinciYanit = hepsineNabiz(fdler);
    hepsiniKapat(fdler);
    const Olcum sonra = sunucu.sakinles(once);

    char ayrinti[256];
    std::snprintf(ayrinti, sizeof ayrinti,
                  "%zu bosta baglanti tutuldu (host %d fd, %.1f MB), %zu + %zu yanit; "
                  "arada %zu sayfa, %zu hata, en uzun %.0f ms",
                  acilan, yukte.fdSayisi, megabayt(yukte.rssKb), ilkYanit, ikinciYanit, sayfa,
                  sayfaHata, enUzun * 1000);
    olcumYaz("bosta baglantilar", no, once, sonra, ayrinti);

    EXPECT_EQ(acilan, sayi);
    EXPECT_EQ(ilkYanit, acilan);
    EXPECT_EQ(ikinciYanit, acilan) << "idle connections were closed";
    EXPECT_GE(yukte.fdSayisi, once.fdSayisi + static_cast<int>(acilan));
    EXPECT_EQ(sayfaHata, 0u);
    EXPECT_LT(enUzun, 1.0);
    if (bellekOlculur()) {
        // Not just bounded: the memory they held goes back to the system once they close.
        EXPECT_LE(sonra.rssKb - once.rssKb, (yukte.rssKb - once.rssKb) / 3)
            << "memory kept after round " << no;
    }
    geriDondu(no, once, sonra);
}

TEST(BostaBaglanti, BinlercesiTutulurkenSayfalarSunulurHepsiGeriVerilir) {
    // Both this process and the host (which inherits the limit) hold one end of each.
    const rlim_t sinir = fdSiniriniYukselt();
    const std::size_t sayi = std::min<std::size_t>(ISTENEN, sinir > 600 ? sinir - 500 : 100);
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no, sayi);
    EXPECT_TRUE(sunucu.yasiyor());
}

}  // namespace
