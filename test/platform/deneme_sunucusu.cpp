/*
 * A loopback test HTTP server. The constructor opens a listener and starts an accept thread, and
 * each accepted connection gets its own thread that wraps the socket in a Baglanti, runs the
 * test's handler and then closes the socket. The pipe dur_ is the shared stop signal: the
 * destructor writes one byte into it, and every poll that watches its read end wakes, so blocked
 * reads, writes and waits return and each thread can be joined. The factories at the end build
 * fixed handler behaviours from Baglanti's reading, writing and waiting.
 */
#include "platform/deneme_sunucusu.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "destek/destek.hpp"

namespace zarv::deneme {

namespace {

#ifdef MSG_NOSIGNAL
constexpr int GONDERME_BAYRAGI = MSG_NOSIGNAL;  // a probe that hung up must not kill the test
#else
constexpr int GONDERME_BAYRAGI = 0;
#endif

// Waits for `fd` to become readable; false when the server stops first or `ms` pass.
bool okunabilir(int fd, int durFd, int ms) {
    pollfd bekleyenler[2] = {{fd, POLLIN, 0}, {durFd, POLLIN, 0}};
    while (true) {
        const int n = ::poll(bekleyenler, 2, ms);
        if (n < 0 && errno == EINTR) continue;
        // A readable stop pipe gives false even when fd is also readable; EINTR restarts the wait
        // with the full ms again.
        return n > 0 && bekleyenler[1].revents == 0;
    }
}

// Close-on-exec, so the programs that the window tests start never hold a test's socket.
void hazirla(int fd) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#ifdef SO_NOSIGPIPE
    const int evet = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &evet, sizeof evet);
#endif
}

int dinle(int port) {
    const int fd = dinleyiciAc(port);
    if (fd >= 0) hazirla(fd);
    return fd;
}

int yerelPort(int fd) {
    sockaddr_in adres{};
    socklen_t uzunluk = sizeof adres;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&adres), &uzunluk);
    return ntohs(adres.sin_port);
}

}  // namespace

std::string Baglanti::istekSatiri() {
    std::string okunan;
    char tampon[4096];
    // Reading stops at the blank line ending the head, at 64 KiB, after 10 s of silence, at EOF or
    // on stop; only the first line is kept, so "GET /x HTTP/1.1\r\nHost: a\r\n\r\n" gives "GET /x
    // HTTP/1.1".
    while (okunan.find("\r\n\r\n") == std::string::npos && okunan.size() < 65536) {
        if (!okunabilir(fd_, durFd_, 10000)) break;
        const ssize_t n = ::recv(fd_, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        okunan.append(tampon, static_cast<std::size_t>(n));
    }
    const std::size_t son = okunan.find("\r\n");
    return son == std::string::npos ? std::string() : okunan.substr(0, son);
}

std::string Baglanti::getYolu(std::string_view satir) {
    constexpr std::string_view BAS = "GET ";
    constexpr std::string_view SON = " HTTP/1.1";
    if (satir.size() < BAS.size() + SON.size() || satir.substr(0, BAS.size()) != BAS ||
        satir.substr(satir.size() - SON.size()) != SON) {
        return std::string();
    }
    // "GET /__nabiz HTTP/1.1" gives "/__nabiz"; a HEAD or an HTTP/1.0 line gives "".
    return std::string(satir.substr(BAS.size(), satir.size() - BAS.size() - SON.size()));
}

bool Baglanti::yaz(std::string_view veri) {
    while (!veri.empty()) {
        pollfd yazilabilir[2] = {{fd_, POLLOUT, 0}, {durFd_, POLLIN, 0}};
        // Each chunk waits at most 10 s for room in the socket, and a stop ends the write with
        // false.
        if (::poll(yazilabilir, 2, 10000) <= 0 || yazilabilir[1].revents != 0) return false;
        const ssize_t n = ::send(fd_, veri.data(), veri.size(), GONDERME_BAYRAGI);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        veri.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Baglanti::bekle(std::chrono::milliseconds sure) {
    pollfd dur{durFd_, POLLIN, 0};
    // True only when the whole wait passes with the stop pipe unreadable, since poll returns 0 on
    // timeout.
    return ::poll(&dur, 1, static_cast<int>(sure.count())) == 0;
}

int Baglanti::yerelPort() const { return zarv::deneme::yerelPort(fd_); }

DenemeSunucusu::DenemeSunucusu(Isleyici isleyici, int port) : isleyici_(std::move(isleyici)) {
    // If the pipe or the listener fails, no thread starts and bagli() stays false; the destructor
    // skips descriptors still at -1.
    if (::pipe(dur_) != 0) return;
    dinleyici_ = dinle(port);
    if (dinleyici_ < 0) return;
    port_ = yerelPort(dinleyici_);
    kabulcu_ = std::thread([this] { kabulEt(); });
}

DenemeSunucusu::~DenemeSunucusu() {
    // The byte is never read, so the pipe stays readable for every waiter; joining the acceptor
    // first stops baglantilar_ from growing, and the pipe is closed only after no thread can poll
    // it.
    if (dur_[1] >= 0) (void)!::write(dur_[1], "x", 1);
    if (kabulcu_.joinable()) kabulcu_.join();
    for (std::thread& baglanti : baglantilar_) baglanti.join();
    if (dinleyici_ >= 0) ::close(dinleyici_);
    for (const int fd : dur_) {
        if (fd >= 0) ::close(fd);
    }
}

std::string DenemeSunucusu::url(std::string_view yol) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(yol);
}

void DenemeSunucusu::kabulEt() {
    while (okunabilir(dinleyici_, dur_[0], -1)) {
        const int fd = ::accept(dinleyici_, nullptr, nullptr);
        if (fd < 0) continue;
        hazirla(fd);
        const std::lock_guard<std::mutex> kilit(kilit_);
        baglantilar_.emplace_back([this, fd] {
            // The handler never closes the socket itself; this thread does once the handler
            // returns, so hemenKapat closes without reading.
            Baglanti baglanti(fd, dur_[0]);
            isleyici_(baglanti);
            ::close(fd);
        });
    }
}

int kapaliPort() {
    const int fd = dinle(0);
    // Bound to a free port and closed again, so that port has nothing listening and connections to
    // it are refused.
    const int port = yerelPort(fd);
    ::close(fd);
    return port;
}

DenemeSunucusu::Isleyici cevapla(std::string ham) {
    return [ham](Baglanti& b) {
        b.istekSatiri();
        b.yaz(ham);
    };
}

DenemeSunucusu::Isleyici gecikmeli(std::chrono::milliseconds sure, std::string ham) {
    return [sure, ham](Baglanti& b) {
        b.istekSatiri();
        // The answer is sent only when the full delay passed; a stop during the wait sends
        // nothing.
        if (b.bekle(sure)) b.yaz(ham);
    };
}

DenemeSunucusu::Isleyici sessiz() {
    return [](Baglanti& b) {
        b.istekSatiri();
        b.bekle(std::chrono::minutes(1));
    };
}

DenemeSunucusu::Isleyici hemenKapat() {
    return [](Baglanti&) {};
}

DenemeSunucusu::Isleyici cop() {
    return [](Baglanti& b) {
        // The request is not read, and the peer gets a line that is not an HTTP status line.
        b.yaz("SSH-2.0-OpenSSH_9.2p1\r\n");
        b.bekle(std::chrono::minutes(1));
    };
}

DenemeSunucusu::Isleyici sonsuzGovde(std::string bas) {
    return [bas](Baglanti& b) {
        b.istekSatiri();
        const std::string parca(16384, 'z');
        if (!b.yaz(bas)) return;
        // 16 KiB chunks go out until the peer leaves or the server stops.
        while (b.yaz(parca)) {
        }
    };
}

}  // namespace zarv::deneme
