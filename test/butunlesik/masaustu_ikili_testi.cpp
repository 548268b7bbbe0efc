// The desktop side of the real executable: handing over to an instance on the fixed port,
// falling back to a free port, and the browser child. The alert when nothing can listen is
// tried on Linux alone (masaustu_ikili_linux_testi.cpp).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "destek/destek.hpp"

using namespace zarv::deneme;

namespace {

const std::string SABIT_ADRES =
    "--app=http://127.0.0.1:" + std::to_string(KISA_PORT) + "/index.html";

double saniye(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A program on the fixed port that answers every request with a fixed head.
class YabanciSunucu {
  public:
    explicit YabanciSunucu(std::string bas) : fd_(dinleyiciAc(KISA_PORT)), bas_(std::move(bas)) {
        EXPECT_GE(fd_, 0);
        ip_ = std::thread([this] {
            for (;;) {
                const int b = ::accept(fd_, nullptr, nullptr);
                if (b < 0) return;
                char tampon[4096];
                (void)::recv(b, tampon, sizeof tampon, 0);
                hepsiniGonder(b, bas_);
                ++istekler;
                ::close(b);
            }
        });
    }
    ~YabanciSunucu() {
        ::shutdown(fd_, SHUT_RDWR);
        ip_.join();
        ::close(fd_);
    }
    std::atomic<int> istekler{0};

  private:
    int fd_;
    std::string bas_;
    std::thread ip_;
};

TEST(Masaustu, IkinciAcilisCalisanaDevreder) {
    Ev birinci;
    birinci.sahteProgram("chromium");
    const pid_t ilk = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), birinci.ortam());
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));

    Ev ikinci;
    ikinci.sahteProgram("chromium");
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t sonraki = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), ikinci.ortam());
    const auto durum = bekle(sonraki, 5s);
    ASSERT_TRUE(durum.has_value());
    EXPECT_EQ(*durum, 0);
    EXPECT_LT(saniye(t0), 1.5);
    // The browser is started, not waited for: its record may come after the launch ends.
    EXPECT_EQ(ikinci.ilkKayit("chromium", 5s), SABIT_ADRES);
    // The first instance goes on serving.
    EXPECT_FALSE(bekle(ilk, 0ms).has_value());
    EXPECT_TRUE(nabizBekle(KISA_PORT, 1s));
    oldur(ilk);
}

TEST(Masaustu, YabanciSunucununCevabinaGore) {
    struct Durum {
        std::string bas;
        bool devreder;
    };
    const std::vector<Durum> durumlar = {
        {"HTTP/1.1 204 No Content\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false},
        {"SSH-2.0-OpenSSH\r\n", false},
    };
    for (const auto& d : durumlar) {
        YabanciSunucu yabanci(d.bas);
        Ev ev;
        ev.sahteProgram("chromium");
        const pid_t pid = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), ev.ortam());
        const std::string adres = ev.ilkKayit("chromium", 5s);
        if (d.devreder) {
            EXPECT_EQ(adres, SABIT_ADRES);
            const auto durum = bekle(pid, 3s);
            ASSERT_TRUE(durum.has_value());
            EXPECT_EQ(*durum, 0);
        } else {
            ASSERT_EQ(adres.rfind("--app=http://127.0.0.1:", 0), 0u) << d.bas;
            EXPECT_NE(adres, SABIT_ADRES) << d.bas;
            const int port = std::stoi(adres.substr(adres.rfind(':') + 1));
            const auto y = iste(port, "/__nabiz");
            ASSERT_TRUE(y.has_value());
            EXPECT_EQ(y->durum, 204u);
            oldur(pid);
        }
        EXPECT_EQ(yabanci.istekler.load(), 1) << d.bas;
    }
}

TEST(Masaustu, TarayiciPortuTutmaz) {
    Ev ev;
    // The browser outlives the host; it must hold none of the host's sockets.
    ev.sahteProgram("chromium", "echo $$ > '" + (ev.dizin.yol() / "tarayici.pid").string() +
                                    "'\nexec /bin/sleep 30");
    const pid_t pid = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), ev.ortam());
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));
    std::string tarayici;
    for (int i = 0; i < 100 && tarayici.empty(); ++i) {
        std::this_thread::sleep_for(20ms);
        tarayici = dosyaOku(ev.dizin.yol() / "tarayici.pid");
    }
    ASSERT_FALSE(tarayici.empty());
    // An open connection too, so the kill leaves sockets behind on the host's side.
    const int baglanti = baglan(KISA_PORT);
    oldur(pid);
    const int yeni = dinleyiciAc(KISA_PORT);
    EXPECT_GE(yeni, 0) << "the fixed port could not be bound at once";
    ::close(yeni);
    ::close(baglanti);
    ::kill(std::stoi(tarayici), SIGKILL);
}

}  // namespace
