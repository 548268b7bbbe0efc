// Running out of descriptors is a passing state: while the host can't accept, its accept
// loop backs off (5 ms doubling to 1 s) instead of spinning a core, and once connections
// close it accepts and serves again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "kisa_sunucu.hpp"

using namespace zarv::deneme;
using Saat = std::chrono::steady_clock;

namespace {

// Descriptors the host may open beyond what it holds at rest.
constexpr rlim_t PAY = 48;
constexpr rlim_t KAT = 4;  // connections offered per descriptor the host may hold
constexpr auto OLCUM_SURESI = 2s;

void tur(KisaSunucu& sunucu, int no, rlim_t sinir) {
    const Olcum once = sunucu.turBasi();
    // Each connection asks at once for a heartbeat and then stays open: once accepted it is
    // an idle keep-alive connection, which the host keeps without limit.
    std::vector<int> fdler = baglantilarAc(static_cast<std::size_t>(KAT * sinir));
    const std::size_t sunulan = fdler.size();
    for (const int fd : fdler) hepsiniGonder(fd, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto son = Saat::now() + 5s;
    while (sunucu.olc().fdSayisi < static_cast<int>(sinir) && Saat::now() < son)
        std::this_thread::sleep_for(20ms);
    const int tukenmisFd = sunucu.olc().fdSayisi;

    const double islemci0 = sunucu.islemciSaniyesi();
    std::this_thread::sleep_for(OLCUM_SURESI);
    const double islemci = sunucu.islemciSaniyesi() - islemci0;
    const int halaFd = sunucu.olc().fdSayisi;

    hepsiniKapat(fdler);
    const auto t0 = Saat::now();
    const bool yineHizmet = nabizBekle(KISA_PORT, 10s);
    const double donus = std::chrono::duration<double>(Saat::now() - t0).count();
    const auto sayfa = iste(KISA_PORT, "/index.html");
    const Olcum sonra = sunucu.sakinles(once);

    char ayrinti[256];
    std::snprintf(ayrinti, sizeof ayrinti,
                  "sinir %d fd, %zu baglanti sunuldu; tukenmisken %d fd, %.1f s icinde %.3f s "
                  "islemci; kapaninca %.2f s icinde yine hizmet",
                  static_cast<int>(sinir), sunulan, tukenmisFd,
                  std::chrono::duration<double>(OLCUM_SURESI).count(), islemci, donus);
    olcumYaz("tanimlayici tukenmesi", no, once, sonra, ayrinti);

    EXPECT_EQ(sunulan, static_cast<std::size_t>(KAT * sinir));
    // Every number below the limit taken (a few made before the limit may lie above it).
    EXPECT_GE(tukenmisFd, static_cast<int>(sinir)) << "the host never ran out";
    EXPECT_EQ(halaFd, tukenmisFd) << "no longer out of descriptors while measured";
    // A loop retrying at once would burn about the whole interval; back-off costs nearly none.
    EXPECT_LT(islemci, 0.25 * std::chrono::duration<double>(OLCUM_SURESI).count());
    EXPECT_TRUE(yineHizmet);
    ASSERT_TRUE(sayfa.has_value());
    EXPECT_EQ(sayfa->durum, 200u);
    geriDondu(no, once, sonra);
}

TEST(TanimlayiciTukenmesi, KabulGeriCekilirDonmezSonraYineHizmetEder) {
    fdSiniriniYukselt();
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    // Lowered only now: the host has made what it keeps for its life (one reactor per worker).
    const rlim_t sinir = static_cast<rlim_t>(sunucu.olc().fdSayisi) + PAY;
    const rlimit yeni{sinir, sinir};
    ASSERT_EQ(::prlimit(sunucu.pid(), RLIMIT_NOFILE, &yeni, nullptr), 0);
    for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no, sinir);
    EXPECT_TRUE(sunucu.yasiyor());
}

}  // namespace
