#include "platform/sahte_ortam.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace zarv::deneme {

namespace fs = std::filesystem;

void yerlestir(const std::string& yol, char kod) {
    // '.' returns before parent directories are made, so the path stays wholly absent.
    if (kod == '.') return;
    fs::create_directories(fs::path(yol).parent_path());
    switch (kod) {
        case 'x':
            fs::create_symlink(ZARV_SAHTE, yol);
            break;
        case 'd':
            fs::create_directory(yol);
            break;
        case 'k':
            // The target yol + ".yok" is never created, so the link dangles.
            fs::create_symlink(yol + ".yok", yol);
            break;
        case 'n':
        case 'b': {
            std::ofstream(yol) << "\x7f"
                               << "bozuk\n";
            // Both variants have contents in no executable format; only 'b' gets execute bits.
            fs::permissions(yol, kod == 'n' ? fs::perms(0644) : fs::perms(0755));
            break;
        }
        default:
            // FAIL() returns from yerlestir only; the calling test goes on.
            FAIL() << "unknown placement " << kod;
    }
}

std::vector<Kayit> kayitlar(const std::string& dizin) {
    std::vector<Kayit> sonuc;
    for (const fs::directory_entry& girdi : fs::directory_iterator(dizin)) {
        if (girdi.path().extension() != ".kayit") continue;
        std::ifstream dosya(girdi.path(), std::ios::binary);
        const std::string icerik(std::istreambuf_iterator<char>(dosya), {});
        Kayit kayit;
        std::size_t i = 0;
        // Each pair runs to the first NUL for the key and to the next NUL for the value; for
        // "pid\0" "42\0", i moves past the second NUL. Unknown keys are dropped, repeated "arg"
        // keys keep their order, and duplicate "fd" values collapse in the set.
        while (i < icerik.size()) {
            const std::size_t ayrac = icerik.find('\0', i);
            const std::size_t son = icerik.find('\0', ayrac + 1);
            const std::string anahtar = icerik.substr(i, ayrac - i);
            std::string deger = icerik.substr(ayrac + 1, son - ayrac - 1);
            i = son + 1;
            if (anahtar == "pid")
                kayit.pid = static_cast<pid_t>(std::stol(deger));
            else if (anahtar == "arg")
                kayit.argumanlar.push_back(std::move(deger));
            else if (anahtar == "fd")
                kayit.tanimlayicilar.insert(std::move(deger));
            else if (anahtar == "cwd")
                kayit.cwd = std::move(deger);
            else if (anahtar == "engelli")
                kayit.engelli = std::move(deger);
            else if (anahtar == "sigpipe")
                kayit.sigpipe = std::move(deger);
            else if (anahtar == "dosya")
                kayit.dosya = std::move(deger);
        }
        sonuc.push_back(std::move(kayit));
    }
    return sonuc;
}

std::vector<Kayit> kayitBekle(const std::string& dizin, std::size_t adet) {
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<Kayit> sonuc = kayitlar(dizin);
    // Polls every 10 ms for at most 10 s and returns what is there at the end, which may be fewer
    // or more than adet.
    while (sonuc.size() < adet && std::chrono::steady_clock::now() < son) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sonuc = kayitlar(dizin);
    }
    return sonuc;
}

bool surecGitti(pid_t pid, std::chrono::seconds sure) {
    const auto son = std::chrono::steady_clock::now() + sure;
    // kill(pid, 0) still reaches a zombie; only a reaped process is gone.
    while (::kill(pid, 0) == 0 || errno != ESRCH) {
        if (std::chrono::steady_clock::now() > son) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

StandartHataYakalayici::StandartHataYakalayici() {
    char sablon[] = "/tmp/zarv-stderr-XXXXXX";
    const int fd = ::mkstemp(sablon);
    dosya_ = sablon;
    // The old standard error is kept in eski_ so bitir can put it back.
    eski_ = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

// Safe to call twice: a second call skips the restore and just reads the file again.
std::string StandartHataYakalayici::bitir() {
    if (eski_ >= 0) {
        ::dup2(eski_, STDERR_FILENO);
        ::close(eski_);
        eski_ = -1;
    }
    std::ifstream dosya(dosya_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(dosya), {});
}

StandartHataYakalayici::~StandartHataYakalayici() {
    bitir();
    ::unlink(dosya_.c_str());
}

void MasaustuOrtami::SetUp() {
    char sablon[] = "/tmp/zarv-masaustu-XXXXXX";
    ASSERT_NE(::mkdtemp(sablon), nullptr);
    kok_ = sablon;
    ev_ = yol("ev");
    yolDizini_ = yol("yol");
    kayitDizini_ = yol("kayit");
    geciciDizin_ = yol("gecici");
    calisma_ = yol("calisma");
    for (const std::string& dizin : {ev_, yolDizini_, kayitDizini_, geciciDizin_, calisma_}) {
        fs::create_directory(dizin);
    }
    ortamAta("HOME", ev_);
    ortamAta("PATH", yolDizini_);
    ortamAta("TMPDIR", geciciDizin_);
    ortamAta("ZARV_KAYIT", kayitDizini_);
    ortamAta("XDG_CONFIG_HOME", std::nullopt);
    ortamAta("ZARV_SAHTE_UYKU_MS", std::nullopt);
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    eskiCalisma_ = cwd;
    ASSERT_EQ(::chdir(calisma_.c_str()), 0);
    // A known umask for every test; the old one is restored in TearDown.
    eskiMaske_ = ::umask(022);
}

void MasaustuOrtami::TearDown() {
    ::umask(eskiMaske_);
    // eskiCalisma_ is empty when SetUp stopped before getcwd, and then there is nowhere to return
    // to.
    if (!eskiCalisma_.empty()) {
        EXPECT_EQ(::chdir(eskiCalisma_.c_str()), 0);
    }
    for (auto it = eskiOrtam_.rbegin(); it != eskiOrtam_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
    std::error_code hata;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    if (!kok_.empty()) fs::remove_all(kok_, hata);
}

void MasaustuOrtami::ortamAta(const char* ad, const std::optional<std::string>& deger) {
    const char* eski = std::getenv(ad);
    // The prior value is stored on every call, even for a name already set.
    eskiOrtam_.emplace_back(ad, eski ? std::optional<std::string>(eski) : std::nullopt);
    if (deger) {
        ::setenv(ad, deger->c_str(), 1);
    } else {
        ::unsetenv(ad);
    }
}

}  // namespace zarv::deneme
