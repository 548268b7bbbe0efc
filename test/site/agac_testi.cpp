// The site tree over the fixture: the name rule and the four operations.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "site/agac.hpp"

using namespace zarv;

namespace {

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void; if opening fails, the tree is still returned and the caller's own checks fail.
SiteAgaci agacAc() {
    SiteAgaci agac;
    EXPECT_EQ(SiteAgaci::ac("site", agac), AgacHatasi::yok);
    return agac;
}

struct AdDurumu {
    std::string ad;
    bool gecerli;
};

// Apart from "." for the root, a name must be slash-separated segments that are non-empty, not "."
// or "..", and valid UTF-8, so an overlong '/', a surrogate or a code point above U+10FFFF all
// fail.
TEST(AdKurali, Tablo) {
    const std::vector<AdDurumu> durumlar = {
        {".", true},
        {"assets", true},
        {"index.html", true},
        {"assets/marka/logo@2x.png", true},
        {"a\\b:c", true},  // backslash and colon are ordinary characters
        {"İndeks.html", true},
        {"", false},
        {"assets/", false},
        {"/index.html", false},
        {"..", false},
        {"./index.html", false},
        {"a/../b", false},
        {"a//b", false},
        {"a/./b", false},
        {"a/..", false},
        {"\xff", false},
        {"assets/\xc0\xaf", false},   // overlong '/'
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
    };
    for (const auto& d : durumlar) EXPECT_EQ(adGecerliMi(d.ad), d.gecerli) << d.ad;
}

// The same tree is opened twice. After the second, missing root, index.html reads as bulunamadi,
// so ac replaces the earlier root and a missing root shows up only when something is read.
TEST(SiteAgaci, AcmakYalnizcaAdiDenetler) {
    SiteAgaci agac;
    EXPECT_EQ(SiteAgaci::ac("site", agac), AgacHatasi::yok);
    EXPECT_EQ(SiteAgaci::ac("yok-boyle-kok", agac), AgacHatasi::yok);
    std::string icerik;
    EXPECT_EQ(agac.dosyaOku("index.html", icerik), AgacHatasi::bulunamadi);
    // Only a malformed root name, such as a trailing slash or an empty string, fails when opening.
    EXPECT_EQ(SiteAgaci::ac("site/", agac), AgacHatasi::gecersizAd);
    EXPECT_EQ(SiteAgaci::ac("", agac), AgacHatasi::gecersizAd);
}

// One row: a name given to dosyaOku and the error it must return.
struct OkumaDurumu {
    std::string ad;
    AgacHatasi hata;
};

// Lookups are byte-exact, so INDEX.HTML is missing. A path continuing below a file is missing
// rather than invalid, and directories, the root "." among them, give dizin.
TEST(SiteAgaci, DosyaOkuHatalari) {
    const SiteAgaci agac = agacAc();
    const std::vector<OkumaDurumu> durumlar = {
        {"index.html", AgacHatasi::yok},
        {"urunler/crm/sss.html", AgacHatasi::yok},
        {"INDEX.HTML", AgacHatasi::bulunamadi},
        {"yok.html", AgacHatasi::bulunamadi},
        {"index.html/x", AgacHatasi::bulunamadi},
        {"assets", AgacHatasi::dizin},
        {".", AgacHatasi::dizin},
        {"assets/", AgacHatasi::gecersizAd},
        {"/index.html", AgacHatasi::gecersizAd},
        {"../site/index.html", AgacHatasi::gecersizAd},
        {"\xff.html", AgacHatasi::gecersizAd},
    };
    for (const auto& d : durumlar) {
        // Prefilled so a failing read can be seen to leave the caller's string as it was.
        std::string icerik = "onceki";
        EXPECT_EQ(agac.dosyaOku(d.ad, icerik), d.hata) << d.ad;
        if (d.hata != AgacHatasi::yok) {
            EXPECT_EQ(icerik, "onceki") << d.ad;
        }
    }
}

// After bir's first byte is overwritten, a third read still equals the second, so each read fills
// its own string.
TEST(SiteAgaci, OkumaKendiKopyasiniVerir) {
    const SiteAgaci agac = agacAc();
    std::string bir, iki;
    ASSERT_EQ(agac.dosyaOku("index.html", bir), AgacHatasi::yok);
    ASSERT_EQ(agac.dosyaOku("index.html", iki), AgacHatasi::yok);
    ASSERT_EQ(bir.rfind("<!doctype html>", 0), 0u);
    bir[0] = 'X';
    std::string uc;
    agac.dosyaOku("index.html", uc);
    EXPECT_EQ(uc, iki);
    EXPECT_NE(bir, iki);
}

// Eight threads make 500 reads each from one const tree. Each thread appends to its own copy and
// checks that the copy still starts with the content read beforehand; every mismatch is counted.
TEST(SiteAgaci, EszamanliOkumalarBirbirineDokunmaz) {
    const SiteAgaci agac = agacAc();
    std::string beklenen;
    agac.dosyaOku("404.html", beklenen);
    std::vector<std::thread> iplikler;
    std::atomic<int> hatali{0};
    for (int i = 0; i < 8; ++i)
        iplikler.emplace_back([&] {
            for (int j = 0; j < 500; ++j) {
                std::string s;
                agac.dosyaOku("404.html", s);
                s += "değişti";
                if (s.compare(0, beklenen.size(), beklenen) != 0) ++hatali;
            }
        });
    for (auto& t : iplikler) t.join();
    EXPECT_EQ(hatali.load(), 0);
}

// A file handle reports its base name rather than its path, a size equal to the bytes dosyaOku
// returns, and a modification time of 0.
TEST(Tutamac, DosyaBilgisiOkumaVeKonum) {
    const SiteAgaci agac = agacAc();
    std::string butun;
    ASSERT_EQ(agac.dosyaOku("assets/style.css", butun), AgacHatasi::yok);
    Tutamac t;
    ASSERT_EQ(agac.tutamacAc("assets/style.css", t), AgacHatasi::yok);
    EXPECT_EQ(t.ad(), "style.css");
    EXPECT_FALSE(t.dizinMi());
    EXPECT_EQ(t.boyut(), butun.size());
    EXPECT_EQ(t.degismeZamani(), 0);

    char tampon[4];
    // Reading four bytes moves the position from 0 to 4, where the seek table below starts.
    EXPECT_EQ(t.oku(tampon, 4), 4u);
    EXPECT_EQ(std::string(tampon, 4), butun.substr(0, 4));

    // A signed copy of the size, so negative offsets such as -boy can be written.
    const auto boy = static_cast<std::int64_t>(butun.size());
    struct Konum {
        std::int64_t ofset;
        Tutamac::Nereden nereden;
        bool kabul;
        std::uint64_t sonra;
    };
    // Traced from position 4: +2 from the current position gives 6. -1 from the start and boy+1
    // are refused and leave 6. 0 from the end gives the size, and 1 past it is refused. -boy from
    // the end gives 0, and -1 from there is refused. INT64_MAX and INT64_MIN from the end are
    // refused. 3 from the start gives 3.
    const std::vector<Konum> konumlar = {
        {2, Tutamac::Nereden::simdiki, true, 6},
        {-1, Tutamac::Nereden::bas, false, 6},
        {boy + 1, Tutamac::Nereden::bas, false, 6},
        {0, Tutamac::Nereden::son, true, butun.size()},
        {1, Tutamac::Nereden::son, false, butun.size()},
        {-boy, Tutamac::Nereden::son, true, 0},
        {-1, Tutamac::Nereden::simdiki, false, 0},
        {INT64_MAX, Tutamac::Nereden::son, false, 0},
        {INT64_MIN, Tutamac::Nereden::son, false, 0},
        {3, Tutamac::Nereden::bas, true, 3},
    };
    for (const auto& k : konumlar) {
        EXPECT_EQ(t.konumla(k.ofset, k.nereden), k.kabul) << k.ofset;
        EXPECT_EQ(t.konum(), k.sonra) << k.ofset;
    }
    // Asking for 1000 bytes at position 3 yields only the rest of the file, and the view also
    // consumes it, so the next oku finds the position at the end.
    EXPECT_EQ(t.gorunum(1000), std::string_view(butun).substr(3));
    EXPECT_EQ(t.oku(tampon, 4), 0u);  // at the end
}

TEST(Tutamac, HerTutamacinKendiKonumu) {
    const SiteAgaci agac = agacAc();
    Tutamac a, b;
    ASSERT_EQ(agac.tutamacAc("index.html", a), AgacHatasi::yok);
    ASSERT_EQ(agac.tutamacAc("index.html", b), AgacHatasi::yok);
    // Moving a to 5 leaves b at 0, so b's first five bytes are still the start of the doctype.
    a.konumla(5, Tutamac::Nereden::bas);
    EXPECT_EQ(b.konum(), 0u);
    EXPECT_EQ(b.gorunum(5), a.gorunum(0).data() == nullptr ? "" : std::string_view("<!doc"));
}

// Every directory handle has size 0 and time 0. The root "." is named after the tree's own
// directory, site.
TEST(Tutamac, DizinlerVeGirdileri) {
    const SiteAgaci agac = agacAc();
    struct Dizin {
        std::string ad;
        std::string tabanAdi;
        std::vector<std::string_view> girdiler;
    };
    const std::vector<Dizin> dizinler = {
        {".",
         "site",
         {"404.html", "assets", "iki-govde.html", "index.html", "kapanissiz.html", "urunler",
          "yorumlu.html"}},
        {"assets", "assets", {"betik.js", "marka", "style.css"}},
        {"assets/marka", "marka", {"logo.svg", "logo@2x.png"}},
        {"urunler", "urunler", {"crm", "mesaj"}},
    };
    for (const auto& d : dizinler) {
        Tutamac t;
        ASSERT_EQ(agac.tutamacAc(d.ad, t), AgacHatasi::yok) << d.ad;
        EXPECT_TRUE(t.dizinMi());
        EXPECT_EQ(t.boyut(), 0u);
        EXPECT_EQ(t.degismeZamani(), 0);
        EXPECT_EQ(t.ad(), d.tabanAdi);
        // The fixture may grow; the listed names must appear, in byte order.
        const auto girdiler = t.girdiler();
        EXPECT_TRUE(std::is_sorted(girdiler.begin(), girdiler.end()));
        for (auto ad : d.girdiler)
            EXPECT_NE(std::find(girdiler.begin(), girdiler.end(), ad), girdiler.end())
                << d.ad << " lacks " << ad;
        // Seeking is refused on a directory, even to offset 0.
        EXPECT_FALSE(t.konumla(0, Tutamac::Nereden::bas));
        // kapat clears the handle, so its name is empty afterwards.
        t.kapat();
        EXPECT_TRUE(t.ad().empty());
    }
    Tutamac t;
    EXPECT_EQ(agac.tutamacAc("assets/", t), AgacHatasi::gecersizAd);
    EXPECT_EQ(agac.tutamacAc("", t), AgacHatasi::gecersizAd);
    EXPECT_EQ(agac.tutamacAc("yok", t), AgacHatasi::bulunamadi);
}

}  // namespace
