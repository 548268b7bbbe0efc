// The window and alert logic over the macOS table, with its system-wide folder moved into a
// temporary directory and stand-ins for the browsers, `open` and `osascript`.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sahte_ortam.hpp"
#include "platform/tablo.hpp"

namespace zarv::deneme {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

// The four system-wide candidates in the order tried; they are indices 0 to 3 of a placement
// string.
const std::vector<std::string> SISTEM_ADAYLARI = {
    "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome",
    "/Applications/Microsoft Edge.app/Contents/MacOS/Microsoft Edge",
    "/Applications/Brave Browser.app/Contents/MacOS/Brave Browser",
    "/Applications/Chromium.app/Contents/MacOS/Chromium",
};
// The fifth candidate, relative to HOME and placed at index 4.
const std::string EV_ADAYI = "Applications/Google Chrome.app/Contents/MacOS/Google Chrome";
const std::string PROFIL = "Library/Application Support/Zarvelonikset/Profil";

class DarwinPencere : public MasaustuOrtami {
  protected:
    // The macOS table with "/Applications" moved below the test's own directory.
    PlatformTablosu tablo() const {
        // Only candidates marked AdayYeri::mutlak get kok_ in front, so "/Applications/…" becomes
        // kok_ + "/Applications/…", while the HOME-relative one still follows HOME.
        PlatformTablosu t = darwinTablosu();
        for (TarayiciAdayi& aday : t.tarayicilar) {
            if (aday.yer == AdayYeri::mutlak) aday.yol = kok_ + aday.yol;
        }
        return t;
    }
    std::string aday(std::size_t sira) const {
        // Indices 0 to 3 map to the moved system paths and any higher index maps to the home
        // candidate.
        return sira < SISTEM_ADAYLARI.size() ? kok_ + SISTEM_ADAYLARI[sira] : ev_ + "/" + EV_ADAYI;
    }
    std::string profil() const { return ev_ + "/" + PROFIL; }

    // The one record of a launch; a moment later still the only one.
    Kayit tekKayit() {
        // Up to 10 s for the first record; a wrong count is reported with ADD_FAILURE and an empty
        // Kayit is returned.
        std::vector<Kayit> k = kayitBekle(kayitDizini_, 1);
        if (k.size() != 1) {
            ADD_FAILURE() << k.size() << " programs started";
            return {};
        }
        // The launch is not waited for, so the pause gives a second, unwanted start time to
        // appear.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(kayitlar(kayitDizini_).size(), 1u);
        return k.front();
    }
};

struct SiraDurumu {
    const char* yerlesim;  // one letter per candidate, see yerlestir()
    int baslayan;          // the candidate started; -1: `open`
};

void PrintTo(const SiraDurumu& d, std::ostream* os) { *os << d.yerlesim; }

class DarwinSira : public DarwinPencere, public ::testing::WithParamInterface<SiraDurumu> {};

TEST_P(DarwinSira, IlkCalisanAdayBaslarYoksaOpen) {
    const SiraDurumu& durum = GetParam();
    // Five letters: the four system candidates, then the home one.
    for (std::size_t i = 0; i < 5; ++i) yerlestir(aday(i), durum.yerlesim[i]);
    // `open` is always runnable, so cases ending in -1 still record a start.
    yerlestir(yolDizini_ + "/open", 'x');

    pencereAcTabloyla(tablo(), ADRES);

    const Kayit kayit = tekKayit();
    if (durum.baslayan < 0) {
        // `open` gets its bare name as argument zero and only the address after it.
        EXPECT_EQ(kayit.argumanlar, (std::vector<std::string>{"open", ADRES}));
    } else {
        EXPECT_EQ(kayit.argumanlar, tarayiciKomutu(aday(durum.baslayan), profil()));
    }
    // The profile directory is made even when `open` is used.
    EXPECT_TRUE(fs::is_directory(profil()));
}

// Cases with 'd', 'n', 'k' or 'b' at index 0 each expect index 1, which shows that every kind of
// unusable entry is skipped. "dnkbd" and "....." fall back to `open`.
INSTANTIATE_TEST_SUITE_P(Durumlar, DarwinSira,
                         ::testing::Values(SiraDurumu{"x....", 0}, SiraDurumu{".x...", 1},
                                           SiraDurumu{"..x..", 2}, SiraDurumu{"...x.", 3},
                                           SiraDurumu{"....x", 4}, SiraDurumu{"xxxxx", 0},
                                           SiraDurumu{".xxxx", 1}, SiraDurumu{"dx...", 1},
                                           SiraDurumu{"nx...", 1}, SiraDurumu{"kx...", 1},
                                           SiraDurumu{"bx...", 1}, SiraDurumu{"dnkbx", 4},
                                           SiraDurumu{".....", -1}, SiraDurumu{"dnkbd", -1}),
                         [](const auto& bilgi) {
                             std::string ad = bilgi.param.yerlesim;
                             for (char& c : ad) c = c == '.' ? '_' : c;
                             return ad;
                         });

// Nothing is placed, so neither a browser nor `open` exists. The call must write nothing and start
// nothing, yet it still creates the profile.
TEST_F(DarwinPencere, NeTarayiciNeOpenVarsaSessizceDoner) {
    StandartHataYakalayici hata;
    pencereAcTabloyla(tablo(), ADRES);
    EXPECT_EQ(hata.bitir(), "");
    EXPECT_TRUE(kayitlar(kayitDizini_).empty());
    EXPECT_TRUE(fs::is_directory(profil()));
}

struct EvDurumu {
    const char* ad;
    const char* ev;  // nullptr: unset; else appended to the test's home ("" stays empty)
    bool goreli;     // the paths fall below the working directory
};

void PrintTo(const EvDurumu& d, std::ostream* os) { *os << d.ad; }

class DarwinEv : public DarwinPencere, public ::testing::WithParamInterface<EvDurumu> {};

// The fifth candidate and the profile follow HOME, cleaned; without one they are relative.
TEST_P(DarwinEv, EvDizinindenYollar) {
    const EvDurumu& durum = GetParam();
    // nullptr unsets HOME; the relative cases set it to an empty string, and the others append
    // durum.ev to ev_.
    if (durum.ev == nullptr) {
        ortamAta("HOME", std::nullopt);
    } else {
        ortamAta("HOME", durum.goreli ? std::string() : ev_ + durum.ev);
    }
    // The expected paths are built from ev_ + "/" alone. HOME values such as "//" or "/./alt/.."
    // must therefore be cleaned to exactly that prefix.
    const std::string taban = durum.goreli ? std::string() : ev_ + "/";
    yerlestir((durum.goreli ? calisma_ + "/" : taban) + EV_ADAYI, 'x');

    pencereAcTabloyla(tablo(), ADRES);

    // In the relative cases, both argument zero and "--user-data-dir" start with "Applications/"
    // and "Library/" with no leading slash.
    EXPECT_EQ(tekKayit().argumanlar, tarayiciKomutu(taban + EV_ADAYI, taban + PROFIL));
    EXPECT_TRUE(fs::is_directory((durum.goreli ? calisma_ + "/" : taban) + PROFIL));
}

INSTANTIATE_TEST_SUITE_P(Durumlar, DarwinEv,
                         ::testing::Values(EvDurumu{"tanimsiz", nullptr, true},
                                           EvDurumu{"bos", "", true},
                                           EvDurumu{"bolu_ile_biten", "/", false},
                                           EvDurumu{"cift_bolu", "//", false},
                                           EvDurumu{"nokta_ve_geri", "/./alt/..", false}),
                         [](const auto& bilgi) { return std::string(bilgi.param.ad); });

// Each of the four new levels must get mode 0755 & ~027 = 0750. TearDown puts back the umask that
// SetUp saved, which undoes the 027 set here.
TEST_F(DarwinPencere, YeniProfilDizinleri0755EksiMaske) {
    ::umask(027);
    pencereAcTabloyla(tablo(), ADRES);
    for (const char* goreli :
         {"Library", "Library/Application Support", "Library/Application Support/Zarvelonikset",
          "Library/Application Support/Zarvelonikset/Profil"}) {
        struct stat durum {};
        ASSERT_EQ(::stat((ev_ + "/" + goreli).c_str(), &durum), 0) << goreli;
        EXPECT_EQ(durum.st_mode & 07777, 0750u) << goreli;
    }
}

// An existing profile keeps its 0700 mode and its contents; only missing directories are created.
TEST_F(DarwinPencere, VarOlanProfilOldoguGibiKalir) {
    fs::create_directories(profil());
    fs::permissions(profil(), fs::perms(0700));
    std::ofstream(profil() + "/Local State") << "{}";
    pencereAcTabloyla(tablo(), ADRES);
    EXPECT_EQ(fs::status(profil()).permissions(), fs::perms(0700));
    EXPECT_TRUE(fs::is_regular_file(profil() + "/Local State"));
}

// A regular file where the profile directory belongs does not stop the launch; the browser still
// gets that path and the file stays.
TEST_F(DarwinPencere, ProfilYerindekiDosyaTarayiciyiDurdurmaz) {
    fs::create_directories(fs::path(profil()).parent_path());
    std::ofstream(profil()) << "bir dosya";
    yerlestir(aday(0), 'x');
    pencereAcTabloyla(tablo(), ADRES);
    EXPECT_EQ(tekKayit().argumanlar, tarayiciKomutu(aday(0), profil()));
    EXPECT_TRUE(fs::is_regular_file(profil()));
}

// What the host holds must not reach its children: an ordinary file and a listening socket
// opened without close-on-exec, a blocked signal and an ignored SIGPIPE.
TEST_F(DarwinPencere, CocukYalnizcaBosAkislariVeTemizSinyalleriGorur) {
    yerlestir(aday(0), 'x');
    yerlestir(yolDizini_ + "/open", 'x');
    yerlestir(yolDizini_ + "/osascript", 'x');
    // Opened without O_CLOEXEC, so the descriptor survives exec unless the launcher closes it.
    const int dosya = ::open(yol("sizinti").c_str(), O_CREAT | O_WRONLY, 0600);
    const int soket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(dosya, 0);
    ASSERT_GE(soket, 0);
    sockaddr_in adres{};
    adres.sin_family = AF_INET;
    adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 takes any free loopback port; listening makes it a socket the host visibly holds.
    ASSERT_EQ(::bind(soket, reinterpret_cast<sockaddr*>(&adres), sizeof adres), 0);
    ASSERT_EQ(::listen(soket, 1), 0);
    sigset_t usr1, eskiMaske;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, &eskiMaske);
    // An ignored signal stays ignored across exec, so the child's "varsayilan" means the launcher
    // reset it.
    const auto eskiPipe = ::signal(SIGPIPE, SIG_IGN);

    pencereAcTabloyla(tablo(), ADRES);
    // With every browser candidate removed, this launch must fall back to `open`.
    PlatformTablosu openIle = tablo();
    openIle.tarayicilar.clear();
    pencereAcTabloyla(openIle, ADRES);
    hataGosterTabloyla(tablo(), "uyarı");

    ::signal(SIGPIPE, eskiPipe);
    ::pthread_sigmask(SIG_SETMASK, &eskiMaske, nullptr);
    ::close(soket);
    ::close(dosya);

    // Three records: the browser, `open` and `osascript`.
    const std::vector<Kayit> k = kayitBekle(kayitDizini_, 3);
    ASSERT_EQ(k.size(), 3u);
    for (const Kayit& kayit : k) {
        // Labels each failure with the argument zero of the program it concerns.
        SCOPED_TRACE(kayit.argumanlar.front());
        EXPECT_EQ(kayit.tanimlayicilar,
                  (std::set<std::string>{"0 null r", "1 null w", "2 null w"}));
        // The child must inherit the host's working directory, calisma_.
        EXPECT_EQ(kayit.cwd, calisma_);
        EXPECT_EQ(kayit.engelli, "yok");
        EXPECT_EQ(kayit.sigpipe, "varsayilan");
        // Ended and reaped: no zombie is left behind for the host's lifetime.
        EXPECT_TRUE(surecGitti(kayit.pid, 10s));
    }
}

TEST_F(DarwinPencere, TarayiciBeklenmezSonlandirilmaz) {
    yerlestir(aday(0), 'x');
    ortamAta("ZARV_SAHTE_UYKU_MS", "60000");
    const auto bas = Saat::now();
    pencereAcTabloyla(tablo(), ADRES);
    EXPECT_LT(Saat::now() - bas, 10s);
    const Kayit kayit = tekKayit();
    ASSERT_GT(kayit.pid, 0);
    // A zero wait checks just once, while the browser is still sleeping.
    EXPECT_FALSE(surecGitti(kayit.pid, 0s));  // still running on its own
    ::kill(kayit.pid, SIGTERM);
    // After SIGTERM it must be gone within 10 s, which by surecGitti also means reaped.
    EXPECT_TRUE(surecGitti(kayit.pid, 10s));
}

struct BetikDurumu {
    const char* mesaj;
    const char* betik;
};

void PrintTo(const BetikDurumu& d, std::ostream* os) { *os << d.mesaj; }

class DarwinUyari : public DarwinPencere, public ::testing::WithParamInterface<BetikDurumu> {};

TEST_P(DarwinUyari, OsascriptTekBetikArgumaniAlir) {
    yerlestir(yolDizini_ + "/osascript", 'x');
    hataGosterTabloyla(tablo(), GetParam().mesaj);
    // Waited for: the record is there as soon as the call returns.
    const std::vector<Kayit> k = kayitlar(kayitDizini_);
    ASSERT_EQ(k.size(), 1u);
    // The whole script is one argument after "-e", whatever the message holds.
    EXPECT_EQ(k[0].argumanlar, (std::vector<std::string>{"osascript", "-e", GetParam().betik}));
    EXPECT_EQ(k[0].tanimlayicilar, (std::set<std::string>{"0 null r", "1 null w", "2 null w"}));
}

// The message is escaped for an AppleScript string: each quote becomes \" and each backslash
// becomes \\, so message \" turns into \\\". A newline stays a raw newline, and an empty message
// gives "".
INSTANTIATE_TEST_SUITE_P(
    Durumlar, DarwinUyari,
    ::testing::Values(
        BetikDurumu{
            "Yerel sunucu başlatılamadı: listen tcp 127.0.0.1:0: bind: address already in use",
            R"(display alert "Zarvelonikset" message "Yerel sunucu başlatılamadı: listen tcp 127.0.0.1:0: bind: address already in use" as critical)"},
        BetikDurumu{
            "Uygulama dosyaları okunamadı: ğüşıöç İĞÜŞÖÇ",
            R"(display alert "Zarvelonikset" message "Uygulama dosyaları okunamadı: ğüşıöç İĞÜŞÖÇ" as critical)"},
        BetikDurumu{
            R"(tırnak " ters bölü \ ikisi \" son \)",
            R"(display alert "Zarvelonikset" message "tırnak \" ters bölü \\ ikisi \\\" son \\" as critical)"},
        BetikDurumu{"", R"(display alert "Zarvelonikset" message "" as critical)"},
        BetikDurumu{"iki\nsatır",
                    "display alert \"Zarvelonikset\" message \"iki\nsatır\" as critical"}));

TEST_F(DarwinPencere, UyariKapanincayaDekBeklenir) {
    yerlestir(yolDizini_ + "/osascript", 'x');
    ortamAta("ZARV_SAHTE_UYKU_MS", "500");
    const auto bas = Saat::now();
    hataGosterTabloyla(tablo(), "mesaj");
    EXPECT_GE(Saat::now() - bas, 500ms);
    EXPECT_EQ(kayitlar(kayitDizini_).size(), 1u);
}

// Without a working osascript nothing is shown anywhere, not even on standard error.
TEST_F(DarwinPencere, OsascriptYoksaSessizlik) {
    // Each unusable kind of placement in turn: nothing, no execute bit, a directory and an
    // unrunnable file.
    for (const char kod : {'.', 'n', 'd', 'b'}) {
        SCOPED_TRACE(kod);
        // The previous round's entry, possibly a directory, is removed so each placement starts
        // from an empty path.
        fs::remove_all(yolDizini_ + "/osascript");
        yerlestir(yolDizini_ + "/osascript", kod);
        StandartHataYakalayici hata;
        hataGosterTabloyla(tablo(), "mesaj");
        EXPECT_EQ(hata.bitir(), "");
        EXPECT_TRUE(kayitlar(kayitDizini_).empty());
    }
}

}  // namespace
}  // namespace zarv::deneme
