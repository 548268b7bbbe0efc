// Helpers for tests that start the real executable and talk to it over sockets.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarv::deneme {

namespace http = boost::beast::http;
using namespace std::chrono_literals;

// A fresh directory, removed with everything in it at the end of the test.
class GeciciDizin {
  public:
    GeciciDizin();
    ~GeciciDizin();
    const std::filesystem::path& yol() const { return yol_; }

  private:
    std::filesystem::path yol_;
};

std::string ortamDegiskeni(const char* ad);  // fails the test when unset
void dosyaYaz(const std::filesystem::path& yol, const std::string& icerik, bool calistirilabilir);
std::string dosyaOku(const std::filesystem::path& yol);

// A home for one run of the host: HOME, and a PATH holding only the fake programs written
// into bin/ (each records its arguments, one per line, into <name>.log).
struct Ev {
    GeciciDizin dizin;
    std::filesystem::path bin() const { return dizin.yol() / "bin"; }
    void sahteProgram(const std::string& ad, const std::string& ekKomut = "") const;
    std::vector<std::string> kayit(const std::string& ad) const;  // recorded lines
    // The first recorded line, waited for: programs are started, not waited for, so their
    // record may come later. Empty when none comes within `sure`.
    std::string ilkKayit(const std::string& ad, std::chrono::milliseconds sure) const;
    std::vector<std::string> ortam() const;  // HOME=..., PATH=...
};

// Starts `program` with exactly the given environment, output to /dev/null; `onArgumanlar`
// run it through another program first (for example unshare).
pid_t baslat(const std::string& program, const std::vector<std::string>& ortam,
             const std::vector<std::string>& onArgumanlar = {});
// Waits for the exit status, at most `sure`; nothing when it is still running.
std::optional<int> bekle(pid_t pid, std::chrono::milliseconds sure);
void oldur(pid_t pid);

// A connected socket to 127.0.0.1:port, or -1.
int baglan(int port);
// A close-on-exec listener on 127.0.0.1:port (0: any free port) with address reuse, or -1.
int dinleyiciAc(int port);
bool hepsiniGonder(int fd, std::string_view veri);
// Waits until the peer closes (true) or `sure` passes (false).
bool kapanmasiniBekle(int fd, std::chrono::milliseconds sure);
// Until 127.0.0.1:port answers /__nabiz with 204.
bool nabizBekle(int port, std::chrono::milliseconds sure);

// One request on a fresh connection, the answer read whole.
struct Yanit {
    unsigned durum = 0;
    http::fields basliklar;
    std::string govde;
};
std::optional<Yanit> iste(int port, const std::string& hedef, http::verb yontem = http::verb::get,
                          const std::vector<std::pair<std::string, std::string>>& ek = {});

// Reads answers one after another from a socket (for keep-alive and pipelining).
class YanitOkuyucu {
  public:
    explicit YanitOkuyucu(int fd) : fd_(fd) {}
    std::optional<Yanit> oku(bool headYaniti = false);

  private:
    int fd_;
    std::string artan_;
};

// The short-timing build's own fixed port.
inline constexpr int KISA_PORT = ZARV_KISA_PORT;  // from the build

// One short-timing host, started with a fake browser, for a whole test suite.
class KisaHostTesti : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static inline Ev* ev_ = nullptr;
    static inline pid_t pid_ = -1;
};

}  // namespace zarv::deneme
