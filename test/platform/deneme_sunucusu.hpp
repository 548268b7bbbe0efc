// Small servers for the probe tests: plain sockets on 127.0.0.1, one thread per connection,
// each connection handled by a function of the test that may answer well, badly or never.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarv::deneme {

class Baglanti {
  public:
    Baglanti(int fd, int durFd) : fd_(fd), durFd_(durFd) {}

    // Reads the request head; its first line, or "" when the peer sent none.
    std::string istekSatiri();
    // The path of a "GET <path> HTTP/1.1" request line; "" for anything else.
    static std::string getYolu(std::string_view satir);
    // False once the peer is gone or the server stops.
    bool yaz(std::string_view veri);
    // Waits `sure`, or until the server stops (then false).
    bool bekle(std::chrono::milliseconds sure);
    // The port that the peer connected to.
    int yerelPort() const;

  private:
    int fd_;
    int durFd_;
};

class DenemeSunucusu {
  public:
    using Isleyici = std::function<void(Baglanti&)>;

    // Listens on 127.0.0.1:`port` (0: a free one); bagli() tells whether that worked.
    explicit DenemeSunucusu(Isleyici isleyici, int port = 0);
    ~DenemeSunucusu();
    DenemeSunucusu(const DenemeSunucusu&) = delete;
    DenemeSunucusu& operator=(const DenemeSunucusu&) = delete;

    bool bagli() const { return dinleyici_ >= 0; }
    int port() const { return port_; }
    std::string url(std::string_view yol) const;

  private:
    void kabulEt();

    Isleyici isleyici_;
    int dinleyici_ = -1;
    int port_ = 0;
    int dur_[2] = {-1, -1};  // a pipe: readable once the server stops
    std::thread kabulcu_;
    std::mutex kilit_;
    std::vector<std::thread> baglantilar_;
};

inline const std::string BOS_204 = "HTTP/1.1 204 No Content\r\n\r\n";

// A head with the status `kod`, the extra header lines and an empty body.
inline std::string yanit(int kod, const std::string& ekBasliklar = "") {
    return "HTTP/1.1 " + std::to_string(kod) + " Durum\r\n" + ekBasliklar +
           "Content-Length: 0\r\n\r\n";
}

// A port on 127.0.0.1 that nothing listens on (bound once, then closed).
int kapaliPort();

// Handlers.
DenemeSunucusu::Isleyici cevapla(std::string ham);  // the bytes, then close
DenemeSunucusu::Isleyici gecikmeli(std::chrono::milliseconds sure, std::string ham);
DenemeSunucusu::Isleyici sessiz();                      // reads, never answers
DenemeSunucusu::Isleyici hemenKapat();                  // closes without reading
DenemeSunucusu::Isleyici cop();                         // another protocol, then waits
DenemeSunucusu::Isleyici sonsuzGovde(std::string bas);  // the head, then bytes for ever

}  // namespace zarv::deneme
