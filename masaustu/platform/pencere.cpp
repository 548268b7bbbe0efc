// The app window and the start-failure alert, the same on every platform: a platform only
// brings its table (tablo_darwin.cpp, tablo_linux.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/surec.hpp"
#include "platform/tablo.hpp"
#include "temel/yol.hpp"

namespace zarv {
namespace {

// An unset variable reads as empty, so callers treat unset and empty alike.
std::string ortamDegeri(const char* ad) {
    const char* deger = std::getenv(ad);
    return deger == nullptr ? std::string() : std::string(deger);
}

// Puts the base ahead of the sub-parts and passes them to yolBirlestir as one list.
std::string birlestir(std::string_view taban, const std::vector<std::string>& alt) {
    std::vector<std::string_view> ogeler{taban};
    ogeler.insert(ogeler.end(), alt.begin(), alt.end());
    return yolBirlestir(ogeler);
}

// Every missing directory on the way, each with 0755 less the umask (mkdir applies it); one
// that exists is left as it is. Failures are ignored: the browser gets the same path anyway.
void dizinleriKur(const std::string& yol) {
    // The search starts at index 1 so a leading '/' produces no empty prefix. Each prefix up to
    // the next '/' is created, and the final pass with npos creates the whole path. For example,
    // "/a/b" makes "/a" and then "/a/b".
    for (std::size_t bolu = yol.find('/', 1);; bolu = yol.find('/', bolu + 1)) {
        ::mkdir(yol.substr(0, bolu).c_str(), 0755);
        if (bolu == std::string::npos) break;
    }
}

// mutlak returns the path as written, evAltinda joins it under HOME, and yolUzerinde goes through
// yoldaBul, which may yield nullopt.
std::optional<std::string> adayYolu(const TarayiciAdayi& aday, const std::string& ev) {
    switch (aday.yer) {
        case AdayYeri::mutlak:
            return aday.yol;
        case AdayYeri::evAltinda:
            return yolBirlestir({ev, aday.yol});
        case AdayYeri::yolUzerinde:
            return yoldaBul(aday.yol);
    }
    // Reached only with a yer value outside the three cases above.
    return std::nullopt;
}

std::vector<std::string> tarayiciArgumanlari(const std::string& adres, const std::string& profil) {
    return {"--app=" + adres,
            "--user-data-dir=" + profil,
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-features=Translate,TranslateUI",
            "--window-size=1360,880"};
}

// Retries after EINTR. A zero or failed write returns false, and part of the data may already have
// been written by then.
bool hepsiniYaz(int fd, std::string_view veri) {
    while (!veri.empty()) {
        const ssize_t yazilan = ::write(fd, veri.data(), veri.size());
        if (yazilan < 0 && errno == EINTR) continue;
        if (yazilan <= 0) return false;
        veri.remove_prefix(static_cast<std::size_t>(yazilan));
    }
    return true;
}

// A private file holding the message, removed again once the alert has ended.
class GeciciDosya {
  public:
    explicit GeciciDosya(const std::string& icerik) {
        // A TMPDIR that is unset or relative falls back to /tmp.
        std::string dizin = ortamDegeri("TMPDIR");
        if (dizin.empty() || dizin.front() != '/') dizin = "/tmp";
        std::string sablon = yolBirlestir({dizin, "zarvelonikset-XXXXXX"});
        const int fd = ::mkstemp(sablon.data());  // mode 0600
        if (fd < 0) return;
        const bool yazildi = hepsiniYaz(fd, icerik);
        // The path is kept only if every byte was written and close succeeded; otherwise the
        // partial file is removed and yol() stays empty.
        if (::close(fd) == 0 && yazildi) {
            yol_ = std::move(sablon);
        } else {
            ::unlink(sablon.c_str());
        }
    }
    ~GeciciDosya() {
        if (yol_) ::unlink(yol_->c_str());
    }
    GeciciDosya(const GeciciDosya&) = delete;
    GeciciDosya& operator=(const GeciciDosya&) = delete;

    const std::optional<std::string>& yol() const { return yol_; }

  private:
    std::optional<std::string> yol_;
};

// With mesajDosyada, the program receives the temporary file's path instead of the message. The
// file is removed when dosya goes out of scope after baslat returns.
bool uyariGoster(const UyariKomutu& komut, const std::string& mesaj) {
    if (!komut.mesajDosyada) return baslat(komut.program, komut.argumanlar(mesaj), true);
    if (!yoldaBul(komut.program)) return false;  // no file left behind for a missing program
    const GeciciDosya dosya(mesaj);
    return dosya.yol() && baslat(komut.program, komut.argumanlar(*dosya.yol()), true);
}

}  // namespace

// A base variable holding an absolute path wins, with tabanAlti under it; otherwise the profile
// goes under HOME at evAlti.
std::string profilDizini(const ProfilYeri& yer) {
    if (!yer.tabanDegiskeni.empty()) {
        const std::string taban = ortamDegeri(yer.tabanDegiskeni.c_str());
        if (!taban.empty() && taban.front() == '/') return birlestir(taban, yer.tabanAlti);
    }
    return birlestir(ortamDegeri("HOME"), yer.evAlti);
}

void pencereAcTabloyla(const PlatformTablosu& tablo, const std::string& sayfaAdresi) {
    const std::string ev = ortamDegeri("HOME");
    const std::string profil = profilDizini(tablo.profil);
    // Created before any browser starts, so each candidate receives the same profile path whether
    // or not creation succeeded.
    dizinleriKur(profil);
    const std::vector<std::string> argumanlar = tarayiciArgumanlari(sayfaAdresi, profil);
    for (const TarayiciAdayi& aday : tablo.tarayicilar) {
        const std::optional<std::string> yol = adayYolu(aday, ev);
        struct stat durum {};
        // Skips a candidate that is unresolved, empty or absent on disk; the first one that baslat
        // starts ends the search.
        if (!yol || yol->empty() || ::stat(yol->c_str(), &durum) != 0) continue;
        if (baslat(*yol, argumanlar, false)) return;
    }
    // Reached only when no browser started; the opener gets the bare address, and its result is
    // ignored.
    baslat(tablo.acici, {sayfaAdresi}, false);
}

void hataGosterTabloyla(const PlatformTablosu& tablo, const std::string& mesaj) {
    // Commands are tried in table order until one shows the alert. Standard error is used only
    // when all of them fail and the table allows it.
    for (const UyariKomutu& komut : tablo.uyarilar) {
        if (uyariGoster(komut, mesaj)) return;
    }
    if (tablo.uyarisizStandartHata) hepsiniYaz(STDERR_FILENO, mesaj + '\n');
}

}  // namespace zarv
