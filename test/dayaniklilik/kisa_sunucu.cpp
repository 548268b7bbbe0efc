/*
 * Starts the short host as a child, keeps it only once its own pid holds the listening socket on
 * KISA_PORT and answers a heartbeat, warms it up, then reads its state from outside through /proc.
 * The destructor stops the heartbeat thread through dur_, kilit_ and uyandir_ before it kills the
 * host. Every measuring method reads pid_, and yasiyor() reaps the child at most once through
 * bitti_.
 */
#include "kisa_sunucu.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zarv::deneme {

namespace {

using Saat = std::chrono::steady_clock;

// One row of /proc/net/tcp.
struct TcpSatiri {
    std::string yerel;  // "0100007F:B807"
    std::string durum;  // "0A" listening, "01" established
    unsigned long gonderimKuyrugu = 0;
    unsigned long inode = 0;
};

std::vector<TcpSatiri> tcpTablosu() {
    std::vector<TcpSatiri> satirlar;
    std::ifstream tablo("/proc/net/tcp");
    std::string satir;
    std::getline(tablo, satir);  // column names
    while (std::getline(tablo, satir)) {
        std::istringstream s(satir);
        TcpSatiri t;
        std::string sira, uzak, kuyruklar, zaman, yeniden, uid, zamanAsimi;
        s >> sira >> t.yerel >> uzak >> t.durum >> kuyruklar >> zaman >> yeniden >> uid >>
            zamanAsimi >> t.inode;
        // The send queue is the hex part before ':', so "00000010:00000000" gives 16.
        t.gonderimKuyrugu = std::stoul(kuyruklar.substr(0, kuyruklar.find(':')), nullptr, 16);
        satirlar.push_back(t);
    }
    return satirlar;
}

std::string yerelAdres(int port) {
    char adres[32];
    // The port as four uppercase hex digits, as /proc/net/tcp writes it; port 8080 gives the
    // suffix 1F90.
    std::snprintf(adres, sizeof adres, "0100007F:%04X", port);
    return adres;
}

// The socket inode listening on 127.0.0.1:port; 0 when none.
unsigned long dinleyiciInode(int port) {
    for (const TcpSatiri& t : tcpTablosu())
        if (t.yerel == yerelAdres(port) && t.durum == "0A") return t.inode;
    return 0;
}

// readlink adds no terminator, so only its n bytes are compared. The result is false when the fd
// table can't be opened, as once the process is gone.
bool soketiTutuyor(pid_t pid, unsigned long inode) {
    const std::string dizin = "/proc/" + std::to_string(pid) + "/fd";
    const std::string aranan = "socket:[" + std::to_string(inode) + "]";
    DIR* d = ::opendir(dizin.c_str());
    if (d == nullptr) return false;
    bool bulundu = false;
    while (const dirent* g = ::readdir(d)) {
        char hedef[64];
        const std::string yol = dizin + "/" + g->d_name;
        const ssize_t n = ::readlink(yol.c_str(), hedef, sizeof hedef - 1);
        if (n > 0 && std::string_view(hedef, static_cast<std::size_t>(n)) == aranan) bulundu = true;
    }
    ::closedir(d);
    return bulundu;
}

// "VmRSS:    5120 kB" gives 5120, since stol skips the blanks and stops at " kB". The result is -1
// when no line matches or the file can't be read.
long durumAlani(pid_t pid, std::string_view ad) {
    std::ifstream g("/proc/" + std::to_string(pid) + "/status");
    for (std::string satir; std::getline(g, satir);) {
        if (satir.compare(0, ad.size(), ad) == 0 && satir.size() > ad.size() &&
            satir[ad.size()] == ':')
            return std::stol(satir.substr(ad.size() + 1));
    }
    return -1;
}

}  // namespace

KisaSunucu::KisaSunucu() {
    // Another run on this machine may hold the fixed port for a while: then this host would
    // hand over to that one, so wait for the port to be ours.
    const auto son = Saat::now() + 40s;
    while (!baslatVeSahiplen() && Saat::now() < son) std::this_thread::sleep_for(500ms);
    // A failed try leaves pid_ at -1, so this catches the timeout; hazir() then reports false and
    // no heartbeat thread runs.
    if (pid_ <= 0) {
        ADD_FAILURE() << "the short host could not take port " << KISA_PORT;
        return;
    }
    nabizci_ = std::thread([this] { nabizDongusu(); });
    isindir();
}

// Each worker of the host makes its reactor and its allocator arena on its first connection;
// connections spread over all of them first, so what follows measures the load alone.
void KisaSunucu::isindir() {
    // All 128 requests of a round go out before any answer is read, so the host holds them at
    // once.
    for (int tur = 0; tur < 3; ++tur) {
        std::vector<int> fdler = baglantilarAc(128);
        for (const int fd : fdler)
            hepsiniGonder(fd, "GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        for (const int fd : fdler) YanitOkuyucu(fd).oku();
        hepsiniKapat(fdler);
    }
    // Samples every 100 ms until two agree, at most 50 times; onceki starts at -1, so at least one
    // wait happens.
    int onceki = -1;
    for (int i = 0; i < 50 && olc().fdSayisi != onceki; ++i) {
        onceki = olc().fdSayisi;
        std::this_thread::sleep_for(100ms);
    }
}

// Polls every 20 ms for up to 5 s. Requiring the listening inode in this pid's fd table rejects a
// socket held by another run.
bool KisaSunucu::baslatVeSahiplen() {
    pid_ = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), ev_.ortam());
    if (pid_ <= 0) return false;
    const auto son = Saat::now() + 5s;
    while (Saat::now() < son && yasiyor()) {
        if (const unsigned long inode = dinleyiciInode(KISA_PORT);
            inode != 0 && soketiTutuyor(pid_, inode) && nabizBekle(KISA_PORT, 1s))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    // pid_ and bitti_ are reset so the next try's yasiyor() starts from a fresh child.
    if (yasiyor()) oldur(pid_);
    pid_ = -1;
    bitti_ = false;
    return false;
}

// One keep-alive connection, opened while the host still accepts, so heartbeats go on while
// the host can take no new connection.
void KisaSunucu::nabizDongusu() {
    // A failed send or read closes the connection, and the next pass reconnects with a new reader.
    int fd = -1;
    std::optional<YanitOkuyucu> okuyucu;
    while (!dur_) {
        if (fd < 0 && (fd = baglan(KISA_PORT)) >= 0) okuyucu.emplace(fd);
        if (fd >= 0 && !(hepsiniGonder(fd, "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n") &&
                         okuyucu->oku().has_value())) {
            ::close(fd);
            fd = -1;
        }
        // The predicate makes a set dur_ end the wait at once instead of after 400 ms.
        std::unique_lock<std::mutex> kilit(kilit_);
        uyandir_.wait_for(kilit, 400ms, [this] { return dur_.load(); });
    }
    if (fd >= 0) ::close(fd);
}

KisaSunucu::~KisaSunucu() {
    {
        // dur_ is set under kilit_ so the notify can't fall between the thread's predicate check
        // and its wait.
        std::lock_guard<std::mutex> kilit(kilit_);
        dur_ = true;
    }
    uyandir_.notify_all();
    if (nabizci_.joinable()) nabizci_.join();
    if (yasiyor()) oldur(pid_);
}

bool KisaSunucu::yasiyor() const {
    // Reaped here once it has ended, and then never asked (or killed) again.
    int durum = 0;
    // WNOHANG returns 0 while the child runs; any other result, the reaped pid or an error, marks
    // it ended.
    if (pid_ > 0 && !bitti_ && ::waitpid(pid_, &durum, WNOHANG) != 0) bitti_ = true;
    return pid_ > 0 && !bitti_;
}

// With pid_ at -1 the paths don't exist, so the sizes come back -1 and the count 0. The '.' test
// skips "." and "..".
Olcum KisaSunucu::olc() const {
    Olcum o;
    o.rssKb = durumAlani(pid_, "VmRSS");
    o.tepeRssKb = durumAlani(pid_, "VmHWM");
    const std::string dizin = "/proc/" + std::to_string(pid_) + "/fd";
    if (DIR* d = ::opendir(dizin.c_str())) {
        while (const dirent* g = ::readdir(d)) o.fdSayisi += g->d_name[0] != '.';
        ::closedir(d);
    }
    return o;
}

void KisaSunucu::tepeyiSifirla() const {
    // Writing 5 to clear_refs resets VmHWM; the temporary stream flushes when the statement ends.
    std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5";
}

double KisaSunucu::islemciSaniyesi() const {
    std::ifstream g("/proc/" + std::to_string(pid_) + "/stat");
    std::string metin((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces: state is field 3, utime 14.
    std::istringstream s(metin.substr(metin.rfind(')') + 2));
    std::string alan;
    for (int i = 3; i < 14; ++i) s >> alan;
    long kullanici = 0;
    long sistem = 0;
    s >> kullanici >> sistem;
    // For example, 230 user plus 20 system ticks at 100 per second give 2.5 s.
    return static_cast<double>(kullanici + sistem) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Waits up to 5 s for descriptors to fall to once's count, then up to 2 s for RSS to come within
// RSS_PAYI_KB, e.g. to 12048 or below when once had 10000. The last sample is returned either way,
// so geriDondu judges it.
Olcum KisaSunucu::sakinles(const Olcum& once) const {
    const auto son = Saat::now() + 5s;
    Olcum o = olc();
    while (o.fdSayisi > once.fdSayisi && Saat::now() < son) {
        std::this_thread::sleep_for(50ms);
        o = olc();
    }
    const auto rssSon = Saat::now() + 2s;
    while (o.rssKb > once.rssKb + RSS_PAYI_KB && Saat::now() < rssSon) {
        std::this_thread::sleep_for(100ms);
        o = olc();
    }
    return o;
}

// A local address on KISA_PORT picks the host's side of each connection; each match adds the bool
// as 1.
std::size_t gonderimdeKalanlar() {
    std::size_t n = 0;
    for (const TcpSatiri& t : tcpTablosu())
        n += t.yerel == yerelAdres(KISA_PORT) && t.durum == "01" && t.gonderimKuyrugu > 0;
    return n;
}

rlim_t fdSiniriniYukselt() {
    rlimit sinir{};
    ::getrlimit(RLIMIT_NOFILE, &sinir);
    sinir.rlim_cur = sinir.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &sinir);
    return sinir.rlim_cur;
}

std::vector<int> baglantilarAc(std::size_t n) {
    std::vector<int> fdler;
    fdler.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int fd = baglan(KISA_PORT);
        if (fd < 0) break;
        fdler.push_back(fd);
    }
    return fdler;
}

void hepsiniKapat(std::vector<int>& fdler) {
    for (const int fd : fdler) ::close(fd);
    fdler.clear();
}

void sifirlaVeKapat(int fd) {
    // Linger on with a zero time makes close drop unsent data and send a reset.
    const linger hemen{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hemen, sizeof hemen);
    ::close(fd);
}

void olcumYaz(const char* ad, int tur, const Olcum& once, const Olcum& sonra,
              const std::string& ayrinti) {
    std::printf("[olcum] %s, tur %d: %s; rss %.1f -> %.1f MB (tepe %.1f); fd %d -> %d\n", ad, tur,
                ayrinti.c_str(), megabayt(once.rssKb), megabayt(sonra.rssKb),
                megabayt(sonra.tepeRssKb), once.fdSayisi, sonra.fdSayisi);
    std::fflush(stdout);
}

void geriDondu(int tur, const Olcum& once, const Olcum& sonra) {
    EXPECT_EQ(sonra.fdSayisi, once.fdSayisi) << "descriptors after round " << tur;
    if (tur == TUR_SAYISI && bellekOlculur()) {
        EXPECT_LE(sonra.rssKb, once.rssKb + RSS_PAYI_KB) << "memory after round " << tur;
    }
}

double megabayt(long kb) { return static_cast<double>(kb) / 1024.0; }

}  // namespace zarv::deneme
