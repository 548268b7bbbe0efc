#include "sunum/sunucu.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(__APPLE__)
#include <malloc/malloc.h>
#endif

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "sunum/soket_akisi.hpp"

namespace zarv {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

int kapaliYurutmeliSoket() {
#ifdef SOCK_CLOEXEC
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

int kabulEt(int dinleyici) {
#ifdef SOCK_CLOEXEC
    return ::accept4(dinleyici, nullptr, nullptr, SOCK_CLOEXEC);
#else
    // No accept4: children are started with every inherited descriptor closed anyway.
    const int fd = ::accept(dinleyici, nullptr, nullptr);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

// Freed memory back to the system. The allocator keeps what a burst of connections freed
// for reuse, and most of it sits in pages it would never hand back by itself. A trim after
// thousands of connections takes tens of milliseconds, so it runs beside the workers, not
// on one of them; without a thread to spare it is skipped.
void bellegiIadeEt() {
    try {
        std::thread([] {
#if defined(__GLIBC__)
            ::malloc_trim(0);
#elif defined(__APPLE__)
            ::malloc_zone_pressure_relief(nullptr, 0);
#endif
        }).detach();
    } catch (const std::system_error&) {
    }
}

// Half the processors: the only client is a browser on this same machine, which needs them
// too. Measured under load on loopback, all of them made every answer dearer (more waking and
// sleeping per request) and the slowest ones several times slower.
unsigned varsayilanIsciSayisi() { return std::max(1u, std::thread::hardware_concurrency() / 2); }

}  // namespace

int dinle(int port, std::string& hata) {
    const std::string adres = "127.0.0.1:" + std::to_string(port);
    const int fd = kapaliYurutmeliSoket();
    if (fd < 0) {
        hata = "listen tcp " + adres + ": socket: " + std::strerror(errno);
        return -1;
    }
    const int bir = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char* adim = "bind";
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        adim = "listen";
        if (::listen(fd, SOMAXCONN) == 0) return fd;
    }
    hata = "listen tcp " + adres + ": " + adim + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
}

std::string dinleyiciAdresi(int dinleyici) {
    sockaddr_in sa{};
    socklen_t boy = sizeof sa;
    ::getsockname(dinleyici, reinterpret_cast<sockaddr*>(&sa), &boy);
    return "127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
}

bool gecici(int hataNo) {
    switch (hataNo) {
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
        case ECONNABORTED:
        case ECONNRESET:
        case EAGAIN:
        case ETIMEDOUT:
        case EPROTO:
        case EPERM:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
#ifdef ENONET
        case ENONET:
#endif
            return true;
        default:
            return false;
    }
}

std::chrono::milliseconds sonrakiBekleme(std::chrono::milliseconds simdiki) {
    return simdiki == 0ms ? 5ms : std::min(simdiki * 2, std::chrono::milliseconds(1s));
}

// Each worker owns one io_context on one thread, so a connection never changes thread and
// its task needs no strand.
struct Sunucu::Isci {
    asio::io_context baglam{1};
    asio::executor_work_guard<asio::io_context::executor_type> is{baglam.get_executor()};
    std::thread parcacik{[this] { baglam.run(); }};
};

Sunucu::Sunucu(const Yonlendirici& yonlendirici, std::chrono::milliseconds basSuresi,
               unsigned isciSayisi)
    : yonlendirici_(yonlendirici),
      basSuresi_(basSuresi),
      isciSayisi_(isciSayisi != 0 ? isciSayisi : varsayilanIsciSayisi()) {
    isciler_.reserve(isciSayisi_);
}

Sunucu::~Sunucu() {
    for (auto& isci : isciler_) {
        isci->baglam.stop();
        isci->parcacik.join();
    }
}

// Workers start with the connections that need them, so the first request of a launch
// waits for one thread, not for all. One that can't be made now (no descriptor or thread
// to spare) is tried again with a later connection; the ones there serve meanwhile.
Sunucu::Isci* Sunucu::isciSec(std::size_t sira) {
    if (isciler_.size() < isciSayisi_ && sira % isciSayisi_ >= isciler_.size()) {
        try {
            isciler_.push_back(std::make_unique<Isci>());
        } catch (const std::exception&) {
        }
    }
    if (isciler_.empty()) return nullptr;
    return isciler_[sira % isciSayisi_ % isciler_.size()].get();
}

void Sunucu::baglantiBasladi() {
    const std::size_t acik = acikBaglanti_.fetch_add(1, std::memory_order_relaxed) + 1;
    std::size_t tepe = tepe_.load(std::memory_order_relaxed);
    while (tepe < acik && !tepe_.compare_exchange_weak(tepe, acik, std::memory_order_relaxed)) {
    }
}

// A burst is over once its connections are down to a quarter of their peak; the one that
// notices resets the peak, so a burst is trimmed a few times at most, and a handful of
// connections (a browser's) never.
void Sunucu::baglantiBitti() {
    const std::size_t acik = acikBaglanti_.fetch_sub(1, std::memory_order_relaxed) - 1;
    std::size_t tepe = tepe_.load(std::memory_order_relaxed);
    while (tepe >= YIGIN_ESIGI && acik <= tepe / 4) {
        if (tepe_.compare_exchange_weak(tepe, acik, std::memory_order_relaxed)) {
            bellegiIadeEt();
            return;
        }
    }
}

void Sunucu::calistir(int dinleyici) {
    auto bekleme = 0ms;
    for (std::size_t sira = 0;; ++sira) {
        const int fd = kabulEt(dinleyici);
        if (fd < 0) {
            const int hataNo = errno;
            if (hataNo == EINTR) continue;
            if (!gecici(hataNo)) return;
            bekleme = sonrakiBekleme(bekleme);
            std::this_thread::sleep_for(bekleme);
            continue;
        }
        bekleme = 0ms;
        const int bir = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
        Isci* isci = isciSec(sira);
        if (isci == nullptr) {
            ::close(fd);
            continue;
        }
        boost::system::error_code ec;
        asio::ip::tcp::socket soket(isci->baglam);
        soket.assign(asio::ip::tcp::v4(), fd, ec);
        if (ec) {
            ::close(fd);
            continue;
        }
        baglantiBasladi();
        // The socket's registration stays with this thread, the connection's own memory goes
        // to the worker's: the registrations are kept for reuse, so mixed in with connection
        // state they would pin freed pages between them.
        asio::post(isci->baglam, [this, soket = std::move(soket)]() mutable {
            const auto yurutucu = soket.get_executor();
            asio::co_spawn(yurutucu,
                           baglantiSur(std::move(soket), yonlendirici_, BaglantiAyari{basSuresi_}),
                           [this](const std::exception_ptr&) { baglantiBitti(); });
        });
    }
}

}  // namespace zarv
