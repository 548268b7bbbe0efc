// The Linux table: browsers and alert programs by name on PATH, the XDG profile, xdg-open.
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/pencere.hpp"
#include "platform/sahte_ortam.hpp"
#include "platform/tablo.hpp"

namespace zarv::deneme {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Browser names in the order they are tried; letter i of a LinuxSira placement string belongs to
// ADLAR[i], so every such string has exactly seven letters.
const std::vector<std::string> ADLAR = {
    "google-chrome-stable", "google-chrome", "microsoft-edge-stable", "microsoft-edge",
    "brave-browser",        "chromium",      "chromium-browser"};

// Fixture that adds the Linux candidate names to the fresh desktop; SetUp makes yolDizini_ the
// only PATH entry, so whatever is placed there is all the search can find.
class LinuxPencere : public MasaustuOrtami {
  protected:
    // Full path of the name at index sira inside the PATH directory; nothing checks the index, so
    // it must be below ADLAR.size().
    std::string aday(std::size_t sira) const { return yolDizini_ + "/" + ADLAR[sira]; }

    // Returns the arguments of the one program started, or an empty vector when kayitBekle did not
    // find exactly one, so the caller's comparison then fails.
    std::vector<std::string> tekKomut() {
        const std::vector<Kayit> k = kayitBekle(kayitDizini_, 1);
        if (k.size() != 1) return {};
        // A browser launch is not waited for, so a second, unwanted start (a fallback after a
        // browser) could still be on its way; after the pause exactly one record must remain.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(kayitlar(kayitDizini_).size(), 1u);
        return k.front().argumanlar;
    }
};

struct SiraDurumu {
    const char* yerlesim;  // one letter per name, see yerlestir()
    int baslayan;          // -1: xdg-open
};

// Lets googletest print a case as its placement string in failure messages.
void PrintTo(const SiraDurumu& d, std::ostream* os) { *os << d.yerlesim; }

class LinuxSira : public LinuxPencere, public ::testing::WithParamInterface<SiraDurumu> {};

// The expected starter is the first name whose path can run, taken in ADLAR order; with none,
// xdg-open gets the address. For "dnkbx..", indices 0 to 3 hold a directory, a file without
// execute bit, a broken link and an unrunnable executable, so index 4 starts.
TEST_P(LinuxSira, IlkCalisanAdBaslarYoksaXdgOpen) {
    const SiraDurumu& durum = GetParam();
    for (std::size_t i = 0; i < ADLAR.size(); ++i) yerlestir(aday(i), durum.yerlesim[i]);
    yerlestir(yolDizini_ + "/xdg-open", 'x');

    pencereAcTabloyla(linuxTablosu(), ADRES);

    // SetUp points HOME at ev_ and unsets XDG_CONFIG_HOME, so the profile falls below ev_/.config.
    const std::string profil = ev_ + "/.config/Zarvelonikset/Profil";
    // xdg-open is expected with its bare name as argument zero, while a browser gets its full
    // path.
    const std::vector<std::string> beklenen = durum.baslayan < 0
                                                  ? std::vector<std::string>{"xdg-open", ADRES}
                                                  : tarayiciKomutu(aday(durum.baslayan), profil);
    EXPECT_EQ(tekKomut(), beklenen);
    // The profile directory must exist even when only xdg-open was started.
    EXPECT_TRUE(fs::is_directory(profil));
}

INSTANTIATE_TEST_SUITE_P(Durumlar, LinuxSira,
                         ::testing::Values(SiraDurumu{"x......", 0}, SiraDurumu{".x.....", 1},
                                           SiraDurumu{"..x....", 2}, SiraDurumu{"...x...", 3},
                                           SiraDurumu{"....x..", 4}, SiraDurumu{".....x.", 5},
                                           SiraDurumu{"......x", 6}, SiraDurumu{"xxxxxxx", 0},
                                           SiraDurumu{"dnkbx..", 4}, SiraDurumu{"dnkbdnk", -1},
                                           SiraDurumu{".......", -1}),
                         [](const auto& bilgi) {
                             // googletest case names allow only letters, digits and underscores,
                             // so each '.' becomes '_': "..x...." is named "__x____".
                             std::string ad = bilgi.param.yerlesim;
                             for (char& c : ad) c = c == '.' ? '_' : c;
                             return ad;
                         });

// PATH is searched in order past what can't run; relative and empty entries never count.
TEST_F(LinuxPencere, YolAramasi) {
    // Both directories sit below kok_ and are not on PATH until the PATH assignment below.
    const std::string a = yol("a"), b = yol("b");
    // Present but without execute bit, so the search must go on to the same name in b.
    yerlestir(a + "/chromium", 'n');
    yerlestir(b + "/chromium", 'x');
    // Reachable only through the relative entry "goreli", which resolves below the working
    // directory calisma_.
    yerlestir(calisma_ + "/goreli/google-chrome", 'x');
    // This is what an empty entry, meaning the working directory, would find; its name ranks first
    // in ADLAR, so it would win if empty entries counted.
    yerlestir(calisma_ + "/google-chrome-stable", 'x');
    // Entries in order: "goreli", empty, a, b. Only b's chromium is a valid match, so any other
    // result shows a relative or empty entry being used.
    ortamAta("PATH", "goreli::" + a + ":" + b);

    pencereAcTabloyla(linuxTablosu(), ADRES);

    EXPECT_EQ(tekKomut(), tarayiciKomutu(b + "/chromium", ev_ + "/.config/Zarvelonikset/Profil"));
}

struct ProfilDurumu {
    const char* ad;
    const char* ev;   // appended to the test's home; nullptr: empty HOME
    const char* xdg;  // "@" stands for the test's directory; nullptr: unset
    const char* profil;
};

void PrintTo(const ProfilDurumu& d, std::ostream* os) { *os << d.ad; }

class LinuxProfil : public LinuxPencere, public ::testing::WithParamInterface<ProfilDurumu> {};

TEST_P(LinuxProfil, ProfilYeri) {
    const ProfilDurumu& d = GetParam();
    // Replaces only a leading "@" with kok_, so "@/xdg" becomes kok_ + "/xdg" while "xdg" and ""
    // pass unchanged.
    const auto yerine = [this](std::string metin) {
        if (metin.rfind("@", 0) == 0) metin.replace(0, 1, kok_);
        return metin;
    };
    // An empty ev appends nothing, "/" leaves a trailing slash, and nullptr sets HOME to an empty
    // string rather than unsetting it.
    ortamAta("HOME", d.ev ? ev_ + d.ev : std::string());
    ortamAta("XDG_CONFIG_HOME", d.xdg ? std::optional<std::string>(yerine(d.xdg)) : std::nullopt);
    // Only the first name is runnable, so the command is fixed and only the profile varies.
    yerlestir(aday(0), 'x');

    pencereAcTabloyla(linuxTablosu(), ADRES);

    const std::string profil = yerine(d.profil);
    EXPECT_EQ(tekKomut(), tarayiciKomutu(aday(0), profil));
    // A relative profile, as in "ev_bos", is created below calisma_, the working directory.
    EXPECT_TRUE(fs::is_directory(profil.front() == '/' ? profil : calisma_ + "/" + profil));
}

// "xdg_bolu_ile_biter" expects no doubled slash after a trailing one. A relative or empty
// XDG_CONFIG_HOME falls back to HOME, and an empty HOME yields a relative path.
INSTANTIATE_TEST_SUITE_P(
    Durumlar, LinuxProfil,
    ::testing::Values(
        ProfilDurumu{"ev_config", "", nullptr, "@/ev/.config/Zarvelonikset/Profil"},
        ProfilDurumu{"xdg_mutlak", "", "@/xdg", "@/xdg/Zarvelonikset/Profil"},
        ProfilDurumu{"xdg_bolu_ile_biter", "", "@/xdg/", "@/xdg/Zarvelonikset/Profil"},
        ProfilDurumu{"xdg_goreli_yok_sayilir", "", "xdg", "@/ev/.config/Zarvelonikset/Profil"},
        ProfilDurumu{"xdg_bos_yok_sayilir", "", "", "@/ev/.config/Zarvelonikset/Profil"},
        ProfilDurumu{"ev_bolu_ile_biter", "/", nullptr, "@/ev/.config/Zarvelonikset/Profil"},
        ProfilDurumu{"ev_bos", nullptr, nullptr, ".config/Zarvelonikset/Profil"}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

// Starts with '-', holds quotes, a backslash and letters outside ASCII: every program must
// show it exactly, none may read it as an option or as markup.
const std::string MESAJ = R"(-print <b>"tırnak"</b> \n ters bölü \ başlatılamadı)";

struct UyariDurumu {
    const char* yerlesim;  // zenity, kdialog, xmessage: one letter each, see yerlestir()
    const char* program;   // the one that shows the alert; "": standard error
};

void PrintTo(const UyariDurumu& d, std::ostream* os) { *os << d.yerlesim; }

class LinuxUyari : public LinuxPencere, public ::testing::WithParamInterface<UyariDurumu> {};

// zenity, kdialog and xmessage are tried in that order and the first that can run shows the
// message; with none, the message goes to standard error followed by a newline.
TEST_P(LinuxUyari, IlkBulunanProgramGosterir) {
    const UyariDurumu& d = GetParam();
    const char* programlar[] = {"zenity", "kdialog", "xmessage"};
    for (std::size_t i = 0; i < 3; ++i) yerlestir(yolDizini_ + "/" + programlar[i], d.yerlesim[i]);

    // A UTF-8 locale, so the xmessage case expects the "-xrm" international resource.
    ortamAta("LC_ALL", "C.UTF-8");
    StandartHataYakalayici hata;
    hataGosterTabloyla(linuxTablosu(), MESAJ);
    // bitir restores standard error before any assertion writes to it.
    const std::string hataCiktisi = hata.bitir();

    const std::vector<Kayit> k = kayitlar(kayitDizini_);  // waited for: no polling
    const std::string program = d.program;
    if (program.empty()) {
        EXPECT_TRUE(k.empty());
        EXPECT_EQ(hataCiktisi, MESAJ + "\n");
        return;
    }
    // Exactly one program is started even when all three are runnable, as in "xxx".
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(hataCiktisi, "");
    // Standard input, output and error are /dev/null in the child and no other descriptor is open.
    EXPECT_EQ(k[0].tanimlayicilar, (std::set<std::string>{"0 null r", "1 null w", "2 null w"}));
    if (program == "zenity") {
        // zenity gets the whole message in one "--text=" argument, and "--no-markup" keeps the <b>
        // tags literal.
        EXPECT_EQ(k[0].argumanlar,
                  (std::vector<std::string>{"zenity", "--error", "--no-markup",
                                            "--title=Zarvelonikset", "--text=" + MESAJ}));
    } else if (program == "kdialog") {
        EXPECT_EQ(k[0].argumanlar, (std::vector<std::string>{"kdialog", "--title", "Zarvelonikset",
                                                             "--error", MESAJ}));
    } else {
        // The last xmessage argument is a temporary file whose name is not fixed, so it is checked
        // apart from the five before it.
        ASSERT_EQ(k[0].argumanlar.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(k[0].argumanlar.begin(), k[0].argumanlar.end() - 1),
                  (std::vector<std::string>{"xmessage", "-xrm", "*international: true", "-center",
                                            "-file"}));
        // The file lives in TMPDIR, which SetUp points at geciciDizin_.
        EXPECT_EQ(fs::path(k[0].argumanlar.back()).parent_path(), fs::path(geciciDizin_));
        EXPECT_EQ(k[0].dosya, MESAJ);
    }
    EXPECT_TRUE(fs::is_empty(geciciDizin_));  // the message file is gone again
}

// "bx." expects kdialog past an unrunnable zenity, "ndx" expects xmessage, and "nkd" has nothing
// runnable, so standard error is used.
INSTANTIATE_TEST_SUITE_P(
    Durumlar, LinuxUyari,
    ::testing::Values(UyariDurumu{"xxx", "zenity"}, UyariDurumu{"x..", "zenity"},
                      UyariDurumu{".xx", "kdialog"}, UyariDurumu{"bx.", "kdialog"},
                      UyariDurumu{"..x", "xmessage"}, UyariDurumu{"ndx", "xmessage"},
                      UyariDurumu{"...", ""}, UyariDurumu{"nkd", ""}),
    [](const auto& bilgi) {
        std::string ad = bilgi.param.yerlesim;
        for (char& c : ad) c = c == '.' ? '_' : c;
        return ad;
    });

struct YerelDurumu {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool uluslararasi;  // xmessage is asked to draw UTF-8
};

// The locale that xmessage inherits decides, by LC_ALL, then LC_CTYPE, then LANG.
TEST_F(LinuxPencere, XmessageYerelAyarinaGoreCizer) {
    // The first set, non-empty variable decides. {"C", -, tr_TR.UTF-8} is false because LC_ALL
    // overrides LANG. {"", tr_TR.utf8, C} is true because an empty LC_ALL is skipped and the
    // lowercase "utf8" spelling counts. With all three unset, the result is false.
    const YerelDurumu durumlar[] = {
        {"C.UTF-8", nullptr, nullptr, true},
        {"C", nullptr, "tr_TR.UTF-8", false},
        {"", "tr_TR.utf8", "C", true},
        {nullptr, nullptr, "tr_TR.UTF-8", true},
        {nullptr, "POSIX", "tr_TR.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
    };
    // Only xmessage is present, so it is the program started every round.
    yerlestir(yolDizini_ + "/xmessage", 'x');
    for (const YerelDurumu& d : durumlar) {
        const auto deger = [](const char* s) {
            return s ? std::optional<std::string>(s) : std::nullopt;
        };
        ortamAta("LC_ALL", deger(d.lcAll));
        ortamAta("LC_CTYPE", deger(d.lcCtype));
        ortamAta("LANG", deger(d.lang));
        // The record directory is emptied each round, so kayitlar sees only this round's record.
        fs::remove_all(kayitDizini_);
        fs::create_directory(kayitDizini_);
        hataGosterTabloyla(linuxTablosu(), "mesaj");
        const std::vector<Kayit> k = kayitlar(kayitDizini_);
        ASSERT_EQ(k.size(), 1u);
        // The second argument is "-xrm" only when UTF-8 drawing is requested. The streamed text
        // names the failing case, with "-" for an unset variable.
        EXPECT_EQ(k[0].argumanlar[1] == "-xrm", d.uluslararasi)
            << (d.lcAll ? d.lcAll : "-") << " " << (d.lcCtype ? d.lcCtype : "-") << " "
            << (d.lang ? d.lang : "-");
    }
}

// The entry points of this build run the Linux table.
TEST_F(LinuxPencere, GirisNoktalari) {
    yerlestir(aday(1), 'x');
    yerlestir(yolDizini_ + "/kdialog", 'x');
    // These entry points take no table, so the records show which table this build uses.
    pencereAc(ADRES);
    hataGoster("mesaj");
    // The browser start is not waited for, so the records are polled for.
    std::vector<Kayit> k = kayitBekle(kayitDizini_, 2);
    ASSERT_EQ(k.size(), 2u);
    std::set<std::string> programlar;
    // The directory order of records is not fixed, so argument zero is compared as a set: the
    // browser's full path and kdialog's bare name.
    for (const Kayit& kayit : k) programlar.insert(kayit.argumanlar.front());
    EXPECT_EQ(programlar, (std::set<std::string>{aday(1), "kdialog"}));
}

}  // namespace
}  // namespace zarv::deneme
