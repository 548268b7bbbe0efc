/*
 * Helpers for tests that run the real executable in a throwaway home and talk to it over loopback
 * TCP. Ev builds HOME and a PATH of fake shell scripts, each appending its arguments to a log
 * beside bin/, which kayit and ilkKayit read back. baslat spawns a program with only the given
 * environment, and bekle and oldur collect or kill it. baglan, iste and YanitOkuyucu send HTTP/1.1
 * requests and parse the answers with Beast. KisaHostTesti uses all of these: it starts one host
 * per suite, waits for its /__nabiz heartbeat before the tests, and kills it afterwards.
 */
#include "destek.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace zarv::deneme {

namespace fs = std::filesystem;

GeciciDizin::GeciciDizin() {
    // mkdtemp rewrites the XXXXXX inside the buffer itself, which is why the string's writable
    // data() is passed and yol_ is read from that same string afterwards.
    std::string sablon = (fs::temp_directory_path() / "zarv-deneme-XXXXXX").string();
    if (::mkdtemp(sablon.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    yol_ = sablon;
}

GeciciDizin::~GeciciDizin() {
    std::error_code ec;
    // Giving the owner full rights first lets remove_all enter directories that a test made
    // unreadable or unwritable; both calls take an error_code so the destructor never throws.
    fs::permissions(yol_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(yol_, ec);
}

std::string ortamDegiskeni(const char* ad) {
    const char* deger = std::getenv(ad);
    // The failure is recorded but the test goes on, and "" is returned because a null pointer
    // cannot become a std::string.
    if (deger == nullptr) ADD_FAILURE() << ad << " is not set (run the tests through ctest)";
    return deger ? deger : "";
}

void dosyaYaz(const fs::path& yol, const std::string& icerik, bool calistirilabilir) {
    // Parents are created so callers can write nested paths such as bin/name directly; the
    // executable mode replaces the old bits with owner rwx plus group read.
    fs::create_directories(yol.parent_path());
    std::ofstream(yol, std::ios::binary) << icerik;
    if (calistirilabilir) fs::permissions(yol, fs::perms::owner_all | fs::perms::group_read);
}

std::string dosyaOku(const fs::path& yol) {
    // A file that does not exist gives an empty string, which kayit reads as no lines recorded
    // yet.
    std::ifstream g(yol, std::ios::binary);
    std::stringstream ss;
    ss << g.rdbuf();
    return ss.str();
}

void Ev::sahteProgram(const std::string& ad, const std::string& ekKomut) const {
    // The log lives beside bin/, not in it, so it never shows up as a program on PATH; printf
    // '%s\n' "$@" puts each argument on its own line, appending across runs, and ekKomut runs
    // after the recording (calling chromium --a b appends "--a" then "b").
    const fs::path kayit = dizin.yol() / (ad + ".log");
    dosyaYaz(bin() / ad,
             "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + kayit.string() + "'\n" + ekKomut + "\n",
             true);
}

std::vector<std::string> Ev::kayit(const std::string& ad) const {
    std::vector<std::string> satirlar;
    std::istringstream g(dosyaOku(dizin.yol() / (ad + ".log")));
    for (std::string s; std::getline(g, s);) satirlar.push_back(s);
    return satirlar;
}

std::string Ev::ilkKayit(const std::string& ad, std::chrono::milliseconds sure) const {
    const auto son = std::chrono::steady_clock::now() + sure;
    for (;;) {
        const auto satirlar = kayit(ad);
        // Polled every 20 ms until the deadline, because the started program writes its log on its
        // own schedule.
        if (!satirlar.empty()) return satirlar[0];
        if (std::chrono::steady_clock::now() >= son) return {};
        std::this_thread::sleep_for(20ms);
    }
}

std::vector<std::string> Ev::ortam() const {
    // bin/ is created here so PATH names an existing directory even when no fake program was
    // written.
    fs::create_directories(bin());
    return {"HOME=" + dizin.yol().string(), "PATH=" + bin().string()};
}

pid_t baslat(const std::string& program, const std::vector<std::string>& ortam,
             const std::vector<std::string>& onArgumanlar) {
    std::vector<char*> envp;
    // posix_spawn takes non-const char* arrays; these point into ortam and onArgumanlar, which
    // outlive the spawn call.
    for (const auto& o : ortam) envp.push_back(const_cast<char*>(o.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const auto& a : onArgumanlar) argv.push_back(const_cast<char*>(a.c_str()));
    // With prefix arguments, argv is the prefix followed by program, so {"unshare","-n"} runs
    // "unshare -n program", and the executable is the first prefix element; posix_spawn searches
    // no PATH, so that entry must be a path.
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    const std::string& calisan = onArgumanlar.empty() ? program : onArgumanlar.front();
    posix_spawn_file_actions_t eylemler;
    posix_spawn_file_actions_init(&eylemler);
    // stdin and stdout go to /dev/null; stderr is left inherited, so the child's diagnostics reach
    // the test output.
    posix_spawn_file_actions_addopen(&eylemler, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&eylemler, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int hata =
        posix_spawn(&pid, calisan.c_str(), &eylemler, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&eylemler);
    if (hata != 0) ADD_FAILURE() << "cannot start " << program;
    return hata == 0 ? pid : -1;
}

std::optional<int> bekle(pid_t pid, std::chrono::milliseconds sure) {
    const auto son = std::chrono::steady_clock::now() + sure;
    for (;;) {
        int durum = 0;
        if (::waitpid(pid, &durum, WNOHANG) == pid)
            return WIFEXITED(durum) ? WEXITSTATUS(durum) : 128 + WTERMSIG(durum);
        if (std::chrono::steady_clock::now() >= son) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

void oldur(pid_t pid) {
    // The -1 that a failed baslat returns must not reach kill, where -1 means every process the
    // user may signal; the waitpid that follows reaps the child so no zombie remains.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

namespace {

// Close-on-exec, so the programs that a test's host starts never hold a test's socket: at
// once where the system can (SOCK_CLOEXEC), right after elsewhere (macOS). There a closed
// peer also must not raise SIGPIPE in the test.
int tcpSoketi() {
#ifdef SOCK_CLOEXEC
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#ifdef SO_NOSIGPIPE
    const int evet = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &evet, sizeof evet);
#endif
    return fd;
#endif
}

sockaddr_in geriDonusAdresi(int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

}  // namespace

int baglan(int port) {
    const int fd = tcpSoketi();
    const sockaddr_in sa = geriDonusAdresi(port);
    // When the socket could not be opened, connect fails on the bad descriptor too, so that path
    // also ends in -1.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int dinleyiciAc(int port) {
    const int fd = tcpSoketi();
    if (fd < 0) return -1;
    const int bir = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    const sockaddr_in sa = geriDonusAdresi(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool hepsiniGonder(int fd, std::string_view veri) {
    while (!veri.empty()) {
        const ssize_t n = ::send(fd, veri.data(), veri.size(), MSG_NOSIGNAL);
        // A short send loops on the unsent suffix; an error or no progress gives false.
        if (n <= 0) return false;
        veri.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool kapanmasiniBekle(int fd, std::chrono::milliseconds sure) {
    const auto son = std::chrono::steady_clock::now() + sure;
    char tampon[4096];
    for (;;) {
        const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(
            son - std::chrono::steady_clock::now());
        if (kalan <= 0ms) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kalan.count())) <= 0) return false;
        // recv returning 0 (orderly close) or an error counts as closed; received data is thrown
        // away and waiting continues with the remaining time.
        if (::recv(fd, tampon, sizeof tampon, 0) <= 0) return true;
    }
}

std::optional<Yanit> YanitOkuyucu::oku(bool headYaniti) {
    http::response_parser<http::string_body> ayristirici;
    // Lifting Beast's default body limit lets large bodies through; skip tells the parser that a
    // HEAD answer has no body despite its Content-Length.
    ayristirici.body_limit(boost::none);
    ayristirici.skip(headYaniti);
    // Bounded whatever answers: a peer that streams without end must not hold the test.
    const auto son = std::chrono::steady_clock::now() + 15s;
    for (;;) {
        // artan_ keeps bytes received but not yet parsed across calls, so a second pipelined
        // answer that arrived with the first is parsed by the next oku.
        if (!artan_.empty()) {
            boost::beast::error_code ec;
            const std::size_t n =
                ayristirici.put(boost::asio::buffer(artan_.data(), artan_.size()), ec);
            // put may take only part of the buffer, stopping at the end of one message; the rest
            // stays in artan_, and need_more only means the message is incomplete.
            artan_.erase(0, n);
            if (ec && ec != http::error::need_more) return std::nullopt;
            if (ayristirici.is_done()) {
                Yanit y;
                auto mesaj = ayristirici.release();
                y.durum = mesaj.result_int();
                y.basliklar = mesaj.base();
                y.govde = std::move(mesaj.body());
                return y;
            }
            // After progress, parsing is tried again on what is left before blocking on the
            // socket; n == 0 means the parser needs more bytes.
            if (n > 0) continue;
        }
        char tampon[16384];
        const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(
            son - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (kalan <= 0ms || ::poll(&p, 1, static_cast<int>(kalan.count())) <= 0)
            return std::nullopt;
        const ssize_t n = ::recv(fd_, tampon, sizeof tampon, 0);
        if (n <= 0) {
            boost::beast::error_code ec;
            // put_eof lets the parser finish a body that ends when the connection closes; anything
            // else is a failed read.
            ayristirici.put_eof(ec);
            if (!ec && ayristirici.is_done()) continue;
            return std::nullopt;
        }
        artan_.append(tampon, static_cast<std::size_t>(n));
    }
}

std::optional<Yanit> iste(int port, const std::string& hedef, http::verb yontem,
                          const std::vector<std::pair<std::string, std::string>>& ek) {
    const int fd = baglan(port);
    if (fd < 0) return std::nullopt;
    // Connection: close asks the server to end the connection after one answer, and each call
    // opens a fresh one.
    std::string istek = std::string(http::to_string(yontem)) + " " + hedef +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [ad, deger] : ek) istek += ad + ": " + deger + "\r\n";
    istek += "\r\n";
    std::optional<Yanit> y;
    if (hepsiniGonder(fd, istek)) y = YanitOkuyucu(fd).oku(yontem == http::verb::head);
    ::close(fd);
    return y;
}

bool nabizBekle(int port, std::chrono::milliseconds sure) {
    const auto son = std::chrono::steady_clock::now() + sure;
    while (std::chrono::steady_clock::now() < son) {
        // Refused connections and non-204 answers are both just retried every 20 ms until the
        // deadline.
        if (auto y = iste(port, "/__nabiz"); y && y->durum == 204) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void KisaHostTesti::SetUpTestSuite() {
    ev_ = new Ev;
    // The fake chromium is on PATH before the host starts, so any call to it only writes
    // chromium.log.
    ev_->sahteProgram("chromium");
    pid_ = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), ev_->ortam());
    // The host gets up to 3 s to answer its heartbeat; otherwise the suite's setup fails.
    ASSERT_TRUE(nabizBekle(KISA_PORT, 3s));
}

void KisaHostTesti::TearDownTestSuite() {
    // The host is killed and reaped before its home directory is removed under it.
    oldur(pid_);
    delete ev_;
    ev_ = nullptr;
}

}  // namespace zarv::deneme
