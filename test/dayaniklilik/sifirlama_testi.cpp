// Clients that reset their connection (SO_LINGER 0, then close) while the host is in the
// middle of something: writing a long run of answers, reading a body, reading a head. The
// host neither ends nor keeps anything of them.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "kisa_sunucu.hpp"

using namespace zarv::deneme;

namespace {

constexpr std::size_t BAGLANTI_SAYISI = 50;
// Enough to read to be sure the host is writing, far less than it has to write.
constexpr std::size_t OKUNACAK = 64 * 1024;

struct Durum {
    const char* ad;
    std::string gonderilen;
    bool yanitBekle;  // read OKUNACAK bytes of answers before the reset
};

std::vector<Durum> durumlar() {
    // The largest file of the site, asked 2000 times without reading: megabytes of answers,
    // more than the socket buffers hold, so the host is stuck writing when the reset comes.
    std::string ardisik;
    for (int i = 0; i < 2000; ++i)
        ardisik += i % 10 == 0 ? "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n"
                               : "GET /assets/style.css HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string govde = "POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\n";
    govde += std::string(1024 * 1024, 'z');
    return {
        {"yanit ortasinda", ardisik, true},
        {"govde ortasinda", govde, false},
        {"bas ortasinda", "GET /index.html HTTP/1.1\r\nHost: x\r\nX-Yarim: ", false},
    };
}

// Reads up to `n` bytes, waiting at most a few seconds; the number read.
std::size_t oku(int fd, std::size_t n) {
    std::size_t okunan = 0;
    char tampon[16384];
    while (okunan < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t k = ::recv(fd, tampon, std::min(sizeof tampon, n - okunan), 0);
        if (k <= 0) break;
        okunan += static_cast<std::size_t>(k);
    }
    return okunan;
}

void tur(KisaSunucu& sunucu, int no, const Durum& d) {
    const Olcum once = sunucu.turBasi();
    std::vector<int> fdler = baglantilarAc(BAGLANTI_SAYISI);
    const std::size_t acilan = fdler.size();
    std::size_t gonderen = 0;
    for (const int fd : fdler) gonderen += hepsiniGonder(fd, d.gonderilen);
    std::size_t okuyan = 0;
    if (d.yanitBekle) {
        for (const int fd : fdler) okuyan += oku(fd, OKUNACAK) == OKUNACAK;
    }
    std::this_thread::sleep_for(100ms);
    const std::size_t yazmada = gonderimdeKalanlar();
    const Olcum yukte = sunucu.olc();
    for (const int fd : fdler) sifirlaVeKapat(fd);
    fdler.clear();
    const auto nabiz = iste(KISA_PORT, "/__nabiz");
    const auto sayfa = iste(KISA_PORT, "/index.html");
    const Olcum sonra = sunucu.sakinles(once);

    char ayrinti[256];
    std::snprintf(ayrinti, sizeof ayrinti,
                  "%s: %zu baglanti sifirlandi (%zu bayt gonderilmis, %zu tanesinde 64 KB yanit "
                  "okunmus, %zu tanesinde host yazmada), host %d fd tutuyordu",
                  d.ad, acilan, d.gonderilen.size(), okuyan, yazmada, yukte.fdSayisi);
    olcumYaz("sifirlama", no, once, sonra, ayrinti);

    EXPECT_EQ(acilan, BAGLANTI_SAYISI);
    EXPECT_EQ(gonderen, acilan);
    if (d.yanitBekle) {
        EXPECT_EQ(okuyan, acilan);
        EXPECT_EQ(yazmada, acilan) << "the host was not in the middle of its answers";
    }
    EXPECT_TRUE(sunucu.yasiyor());
    ASSERT_TRUE(nabiz.has_value());
    EXPECT_EQ(nabiz->durum, 204u);
    ASSERT_TRUE(sayfa.has_value());
    EXPECT_EQ(sayfa->durum, 200u);
    geriDondu(no, once, sonra);
}

TEST(Sifirlama, YarimKalanIsteSifirlananBaglantiIzBirakmaz) {
    KisaSunucu sunucu;
    ASSERT_TRUE(sunucu.hazir());
    for (const Durum& d : durumlar()) {
        SCOPED_TRACE(d.ad);
        for (int no = 1; no <= TUR_SAYISI; ++no) tur(sunucu, no, d);
    }
}

}  // namespace
