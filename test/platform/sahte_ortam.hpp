// A throw-away desktop for the window and alert tests: a temporary home, PATH and working
// directory, stand-in programs that record how they were started, and ways to read them.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "yasam/sabitler.hpp"

namespace zarv::deneme {

// How one stand-in program was started.
struct Kayit {
    pid_t pid = 0;
    std::vector<std::string> argumanlar;   // argument zero first
    std::set<std::string> tanimlayicilar;  // "N null r", ...
    std::string cwd;
    std::string engelli;
    std::string sigpipe;
    std::optional<std::string> dosya;
};

// What a path holds where a program may be looked for, one letter each:
//   '.' nothing, 'x' a link to the stand-in, 'd' a directory, 'n' a file without execute bit,
//   'k' a broken link, 'b' an executable file in no known format.
void yerlestir(const std::string& yol, char kod);

// Records in `dizin`, waiting up to 10 s for at least `adet` of them.
std::vector<Kayit> kayitBekle(const std::string& dizin, std::size_t adet);
std::vector<Kayit> kayitlar(const std::string& dizin);

// True once `pid` no longer exists at all (ended and reaped), waiting up to `sure`.
bool surecGitti(pid_t pid, std::chrono::seconds sure);

// Whatever the host writes to its standard error between construction and bitir().
class StandartHataYakalayici {
  public:
    StandartHataYakalayici();
    ~StandartHataYakalayici();
    std::string bitir();

  private:
    int eski_ = -1;
    std::string dosya_;
};

// Fresh directories and environment for every test; all restored afterwards.
// HOME = kok/ev, PATH = kok/yol, TMPDIR = kok/gecici, working directory kok/calisma.
class MasaustuOrtami : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void ortamAta(const char* ad, const std::optional<std::string>& deger);
    std::string yol(const std::string& goreli) const { return kok_ + "/" + goreli; }

    std::string kok_;
    std::string ev_, yolDizini_, kayitDizini_, geciciDizin_, calisma_;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> eskiOrtam_;
    std::string eskiCalisma_;
    mode_t eskiMaske_ = 0;
};

inline const std::string ADRES = "http://127.0.0.1:" + std::to_string(SABIT_PORT) + "/index.html";

// The whole command line a browser candidate at `yol` must get: argument zero, then six.
inline std::vector<std::string> tarayiciKomutu(const std::string& yol, const std::string& profil) {
    return {yol,
            std::string("--app=") + ADRES,
            "--user-data-dir=" + profil,
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-features=Translate,TranslateUI",
            "--window-size=1360,880"};
}

}  // namespace zarv::deneme
