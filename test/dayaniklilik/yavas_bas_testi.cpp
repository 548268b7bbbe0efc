// Clients that trickle a request head must not hold the host: each is closed without an
// answer once the head limit (1.5 s in the short build) has passed since it began, and an
// ordinary client is served meanwhile as quickly as ever.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "kisa_sunucu.hpp"

using namespace zarv::deneme;
using Saat = std::chrono::steady_clock;

namespace {

constexpr std::size_t YAVAS_SAYISI = 400;
constexpr auto DAMLA_ARALIGI = 100ms;

struct Sonuc {
    std::size_t kapanan = 0;
    std::size_t yanitlanan = 0;  // got answer bytes: must stay 0
    double enKisa = 1e9;
    double enUzun = 0;
};

// Sends one more byte of an endless head on every open connection each interval, and notes
// when the host closes each one, counted from `t0`, taken before the first connect.
Sonuc damlat(const std::vector<int>& fdler, Saat::time_point t0) {
    static constexpr std::string_view BAS = "GET /index.html HTTP/1.1\r\nHost: x\r\nX-Damla: ";
    Sonuc s;
    std::vector<bool> acik(fdler.size(), true);
    std::size_t bayt = 0;
    const auto son = Saat::now() + 8s;
    while (s.kapanan < fdler.size() && Saat::now() < son) {
        const char c = bayt < BAS.size() ? BAS[bayt] : 'a';
        ++bayt;
        for (std::size_t i = 0; i < fdler.size(); ++i)
            if (acik[i]) ::send(fdler[i], &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::vector<pollfd> p;
        for (std::size_t i = 0; i < fdler.size(); ++i)
            p.push_back({acik[i] ? fdler[i] : -1, POLLIN, 0});
        ::poll(p.data(), p.size(), static_cast<int>(DAMLA_ARALIGI.count()));
        for (std::size_t i = 0; i < fdler.size(); ++i) {
            if (!acik[i] || p[i].revents == 0) continue;
            char tampon[256];
            if (::recv(fdler[i], tampon, sizeof tampon, MSG_DONTWAIT) > 0) ++s.yanitlanan;
            acik[i] = false;
            ++s.kapanan;
            const double sure = std::chrono::duration<double>(Saat::now() - t0).count();
            s.enKisa = std::min(s.enKisa, sure);
            s.enUzun = std::max(s.enUzun, sure);
        }
    }
    return s;
}

// One round: the trickling clients and, all along, an ordinary client on fresh connections.
void tur(KisaSunucu& sunucu, int no) {
    const Olcum once = sunucu.turBasi();
    std::atomic<bool> bitti{false};
    std::size_t siradanSayisi = 0;
    std::size_t siradanHata = 0;
    double enUzunSiradan = 0;
    std::thread siradan([&] {
        while (!bitti) {
            const auto t0 = Saat::now();
            const auto y = iste(KISA_PORT, "/index.html");
            enUzunSiradan =
                std::max(enUzunSiradan, std::chrono::duration<double>(Saat::now() - t0).count());
            ++siradanSayisi;
            if (!y || y->durum != 200) ++siradanHata;
            std::this_thread::sleep_for(50ms);
        }
    });
    const auto t0 = Saat::now();
    std::vector<int> fdler = baglantilarAc(YAVAS_SAYISI);
    const std::size_t acilan = fdler.size();
    const int yukteFd = sunucu.olc().fdSayisi;
    const Sonuc s = damlat(fdler, t0);
    bitti = true;
    siradan.join();
    hepsiniKapat(fdler);
    const Olcum sonra = sunucu.sakinles(once);

    char ayrinti[256];
    std::snprintf(ayrinti, sizeof ayrinti,
                  "%zu damlayan baglanti (host %d fd tuttu), %zu kapandi %.2f-%.2f s icinde, "
                  "%zu yanit; siradan istemci %zu istek, %zu hata, en uzun %.0f ms",
                  acilan, yukteFd, s.kapanan, s.enKisa, s.enUzun, s.yanitlanan, siradanSayisi,
                  siradanHata, enUzunSiradan * 1000);
    olcumYaz("yavas baslar", no, once, sonra, ayrinti);

    EXPECT_EQ(acilan, YAVAS_SAYISI);
    EXPECT_EQ(s.kapanan, acilan);
    EXPECT_EQ(s.yanitlanan, 0u);
    // The limit counts from the moment the host starts reading, after t0; the upper bound is
    // wide for busy machines.
    EXPECT_GE(s.enKisa, 1.4);
    EXPECT_LT(s.enUzun, 4.0);
    EXPECT_GT(siradanSayisi, 5u);
    EXPECT_EQ(siradanHata, 0u);
    EXPECT_LT(enUzunSiradan, 1.0);
    geriDondu(no, once, sonra);
}

TEST(YavasBas, DamlayanBaslarSuresindeKapanirSiradanIstemciBeklemez) {
    fdSiniriniYukselt();
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no);
    EXPECT_TRUE(sunucu.yasiyor());
}

}  // namespace
