// The real executable through its whole life, in the short-timing build: head start 2 s,
// idle limit 8 s, watchdog every 250 ms, request-head limit 1.5 s, a fixed port of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "destek/destek.hpp"

using namespace zarv::deneme;

namespace {

struct Host {
    Ev ev;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point baslangic;

    explicit Host(const std::string& ikiliDegiskeni = "ZARV_IKILI_KISA") {
        ev.sahteProgram("chromium");
        baslangic = std::chrono::steady_clock::now();
        pid = baslat(ortamDegiskeni(ikiliDegiskeni.c_str()), ev.ortam());
    }
    ~Host() { oldur(pid); }
    double gecen() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - baslangic).count();
    }
};

// A listener on the fixed port that accepts and never answers.
struct SessizDinleyici {
    int fd = dinleyiciAc(KISA_PORT);
    SessizDinleyici() { EXPECT_GE(fd, 0); }
    ~SessizDinleyici() { ::close(fd); }
};

TEST(Yasam, SabitPortuAlirVePencereyiAcar) {
    Host host;
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));
    EXPECT_EQ(host.ev.ilkKayit("chromium", 3s),
              "--app=http://127.0.0.1:" + std::to_string(KISA_PORT) + "/index.html");
}

TEST(Yasam, NabizYoksaBasAvansiVeBostaSinirindanSonraBiter) {
    Host host;
    const auto durum = bekle(host.pid, 15s);
    ASSERT_TRUE(durum.has_value());
    EXPECT_EQ(*durum, 0);
    host.pid = -1;
    // More than 2 + 8 whole seconds past the start-up second, at a watchdog check.
    EXPECT_GT(host.gecen(), 9.0);
    EXPECT_LT(host.gecen(), 12.5);
}

TEST(Yasam, NabizlarAyaktaTutarSonraBiter) {
    Host host;
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));
    while (host.gecen() < 14.0) {  // well past head start plus idle limit
        ASSERT_TRUE(iste(KISA_PORT, "/__nabiz").has_value());
        ASSERT_FALSE(bekle(host.pid, 500ms).has_value()) << "ended while heartbeats came";
    }
    const auto son = std::chrono::steady_clock::now();
    const auto durum = bekle(host.pid, 14s);
    ASSERT_TRUE(durum.has_value());
    EXPECT_EQ(*durum, 0);
    host.pid = -1;
    const double sonra =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - son).count();
    EXPECT_GT(sonra, 7.0);  // idle limit 8 s, counted in whole seconds
    EXPECT_LT(sonra, 10.5);
}

TEST(Yasam, YabanciDinleyiciVarkenBosPortta) {
    SessizDinleyici yabanci;
    Host host;
    // The probe waits its 2 s, then the host takes a free port and opens the window there.
    const std::string adres = host.ev.ilkKayit("chromium", 10s);
    ASSERT_EQ(adres.rfind("--app=http://127.0.0.1:", 0), 0u) << adres;
    EXPECT_GT(host.gecen(), 1.5);
    const int port = std::stoi(adres.substr(adres.rfind(':') + 1));
    EXPECT_NE(port, KISA_PORT);
    EXPECT_EQ(adres, "--app=http://127.0.0.1:" + std::to_string(port) + "/index.html");
    const auto y = iste(port, "/__nabiz");
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->durum, 204u);
}

TEST(Yasam, TakilanIstekBasiKapanirDigerleriSurer) {
    Host host;
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));
    const int yavas = baglan(KISA_PORT);
    const int bosta = baglan(KISA_PORT);
    ASSERT_GE(yavas, 0);
    ASSERT_TRUE(hepsiniGonder(yavas, "GET /index.html HTTP/1.1\r\nHost: x\r\n"));
    // A keep-alive connection that served one request and then sits idle.
    ASSERT_TRUE(hepsiniGonder(bosta, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n"));
    YanitOkuyucu bostaOkuyucu(bosta);
    ASSERT_TRUE(bostaOkuyucu.oku().has_value());
    const auto t0 = std::chrono::steady_clock::now();
    // Others are served meanwhile.
    const auto y = iste(KISA_PORT, "/__nabiz");
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->durum, 204u);
    EXPECT_TRUE(kapanmasiniBekle(yavas, 4s));
    const double sure =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(sure, 1.0);
    EXPECT_LT(sure, 3.5);
    // The idle one outlives the head limit and still answers.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(hepsiniGonder(bosta, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n"));
    const auto ikinci = bostaOkuyucu.oku();
    ASSERT_TRUE(ikinci.has_value());
    EXPECT_EQ(ikinci->durum, 204u);
    ::close(yavas);
    ::close(bosta);
}

TEST(Yasam, SonrakiIstekIlkBaytindanSayilir) {
    Host host;
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));
    const int fd = baglan(KISA_PORT);
    ASSERT_TRUE(hepsiniGonder(fd, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n"));
    YanitOkuyucu okuyucu(fd);
    ASSERT_TRUE(okuyucu.oku().has_value());
    std::this_thread::sleep_for(2s);  // idle, longer than the head limit
    ASSERT_TRUE(hepsiniGonder(fd, "GET /__nabiz HTTP/1.1\r\n"));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(kapanmasiniBekle(fd, 4s));
    const double sure =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(sure, 1.0);
    ::close(fd);
}

}  // namespace
