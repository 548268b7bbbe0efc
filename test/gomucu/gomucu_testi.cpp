// The embedder as the build runs it, on trees that the test lays out: what it embeds, what it
// leaves out and names in one line, and what it still refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include <regex>

#include "destek/destek.hpp"

extern char** environ;

using namespace zarv::deneme;

namespace {

namespace fs = std::filesystem;

struct Sonuc {
    std::optional<int> durum;
    std::string cikti;
    std::string hata;
    std::vector<std::string> girdiler;    // the names of the entry table, in its order
    std::vector<std::string> gomulenler;  // the files that the assembly pulls in, in its order
};

// The first group of each match, in order.
std::vector<std::string> eslesenler(const std::string& metin, const std::regex& desen) {
    std::vector<std::string> sonuc;
    for (auto it = std::sregex_iterator(metin.begin(), metin.end(), desen);
         it != std::sregex_iterator(); ++it)
        sonuc.push_back((*it)[1]);
    return sonuc;
}

// gomucu on `site`, with its outputs and standard streams in `dizin`.
Sonuc gom(const fs::path& site, const fs::path& dizin) {
    const std::string program = ortamDegiskeni("ZARV_GOMUCU");
    const std::vector<std::string> argumanlar = {program, site.string(), (dizin / "g.S").string(),
                                                 (dizin / "g.cpp").string(), "elf"};
    std::vector<char*> argv;
    for (const auto& a : argumanlar) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t eylemler;
    posix_spawn_file_actions_init(&eylemler);
    posix_spawn_file_actions_addopen(&eylemler, 1, (dizin / "cikti").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&eylemler, 2, (dizin / "hata").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int hata = posix_spawn(&pid, program.c_str(), &eylemler, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&eylemler);
    Sonuc s;
    if (hata != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return s;
    }
    s.durum = bekle(pid, 30s);
    if (!s.durum) oldur(pid);
    s.cikti = dosyaOku(dizin / "cikti");
    s.hata = dosyaOku(dizin / "hata");
    s.girdiler = eslesenler(dosyaOku(dizin / "g.cpp"), std::regex(R"re(\{"([^"]*)", )re"));
    s.gomulenler = eslesenler(dosyaOku(dizin / "g.S"), std::regex(R"re(\.incbin "([^"]*)")re"));
    return s;
}

struct Durum {
    const char* ad;
    std::vector<std::string> dosyalar;  // relative to the site; a trailing '/' makes a directory
    int durum;
    std::string cikti;  // "<site>" stands for the site directory, here and below
    std::string hataParcasi;
    std::vector<std::string> girdiler;
};

void PrintTo(const Durum& d, std::ostream* os) { *os << d.ad; }

class Gomucu : public ::testing::TestWithParam<Durum> {};

TEST_P(Gomucu, GomerBirakirYaDaReddeder) {
    const Durum& d = GetParam();
    GeciciDizin dizin;
    const fs::path site = dizin.yol() / "site";
    for (const std::string& dosya : d.dosyalar) {
        if (dosya.back() == '/') {
            fs::create_directories(site / dosya);
        } else {
            dosyaYaz(site / dosya, "<" + dosya + ">", false);
        }
    }
    const auto yerine = [&site](std::string metin) {
        const std::string yer = "<site>";
        for (std::size_t i = metin.find(yer); i != std::string::npos; i = metin.find(yer, i))
            metin.replace(i, yer.size(), site.string());
        return metin;
    };

    const Sonuc s = gom(site, dizin.yol());

    ASSERT_TRUE(s.durum.has_value());
    EXPECT_EQ(*s.durum, d.durum) << s.hata;
    EXPECT_EQ(s.cikti, yerine(d.cikti));
    if (d.durum != 0) {
        EXPECT_NE(s.hata.find(yerine(d.hataParcasi)), std::string::npos) << s.hata;
        return;
    }
    EXPECT_EQ(s.hata, "");
    EXPECT_EQ(s.girdiler, d.girdiler);
    // The bytes pulled in are those of the table's files, nothing left out among them.
    std::vector<std::string> beklenen;
    for (const std::string& girdi : d.girdiler) {
        const fs::path yol = dizin.yol() / girdi;
        if (fs::is_regular_file(yol)) beklenen.push_back(yol.string());
    }
    EXPECT_EQ(s.gomulenler, beklenen);
}

const std::string BIRAKILDI = "gomucu: left out, as hidden or private (leading . or _):";

INSTANTIATE_TEST_SUITE_P(
    Durumlar, Gomucu,
    ::testing::Values(
        Durum{"gizlisiz_sessiz",
              {"index.html", "404.html", "a/b.js"},
              0,
              "",
              "",
              {"site", "site/404.html", "site/a", "site/a/b.js", "site/index.html"}},
        // Finder's files, a version-control folder, an editor's draft; the name rule is not
        // asked of what is left out.
        Durum{"gizliler_birakilir_ve_adlanir",
              {"index.html", "404.html", ".DS_Store", ".git/config", "alt/x.css", "alt/.DS_Store",
               "alt/_Taslak Kopya.html"},
              0,
              BIRAKILDI + " <site>/.DS_Store <site>/.git <site>/alt/.DS_Store"
                          " <site>/alt/_Taslak Kopya.html\n",
              "",
              {"site", "site/404.html", "site/alt", "site/alt/x.css", "site/index.html"}},
        Durum{"kural_disi_ad_reddedilir",
              {"index.html", "404.html", "Buyuk.html"},
              1,
              "",
              "name outside the site's name rule (lower-case a-z 0-9 - . @): <site>/Buyuk.html",
              {}},
        Durum{"yalniz_gizlisi_olan_dizin_bostur",
              {"index.html", "404.html", "alt/.DS_Store"},
              1,
              "",
              "empty directory: <site>/alt",
              {}},
        Durum{"bos_dizin_reddedilir",
              {"index.html", "404.html", "bos/"},
              1,
              "",
              "empty directory: <site>/bos",
              {}},
        Durum{"404_sayfasi_yok",
              {"index.html", ".DS_Store"},
              1,
              "",
              "the site has no 404.html at its top",
              {}}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

}  // namespace
