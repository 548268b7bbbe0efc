#include "platform/surec.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

// Every descriptor of the host but the three null streams stays behind. The host opens its own
// sockets close-on-exec, but not every descriptor in the process is its own: one inherited from
// whatever started the host, or one a library opened without the flag, would otherwise pass to
// the browser, which outlives the host and would hold it open.
#if defined(__APPLE__)
#define ZARV_HEPSINI_KAPAT_BAYRAGI POSIX_SPAWN_CLOEXEC_DEFAULT
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#define ZARV_HEPSINI_KAPAT_BAYRAGI 0
#define ZARV_KAPATMA_EYLEMI 1
#else
#error "No way to keep the host's descriptors from its children on this platform"
#endif

namespace zarv {
namespace {

bool calistirilabilirMi(const std::string& yol) {
    struct stat durum {};
    return ::stat(yol.c_str(), &durum) == 0 && S_ISREG(durum.st_mode) &&
           ::access(yol.c_str(), X_OK) == 0;
}

// Standard streams on the null device, nothing else open in the child.
class DosyaEylemleri {
  public:
    // Inherited descriptors are closed first, so opening the null device finds a free slot
    // even when the host has run out of descriptors (a start that failed for that reason
    // still gets its alert).
    DosyaEylemleri() : kuruldu_(posix_spawn_file_actions_init(&eylemler_) == 0) {
        hazir_ = kuruldu_;
#ifdef ZARV_KAPATMA_EYLEMI
        hazir_ = hazir_ && posix_spawn_file_actions_addclosefrom_np(&eylemler_, 3) == 0;
#endif
        hazir_ = hazir_ &&
                 posix_spawn_file_actions_addopen(&eylemler_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&eylemler_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&eylemler_, 1, 2) == 0;
    }
    ~DosyaEylemleri() {
        if (kuruldu_) posix_spawn_file_actions_destroy(&eylemler_);
    }
    DosyaEylemleri(const DosyaEylemleri&) = delete;
    DosyaEylemleri& operator=(const DosyaEylemleri&) = delete;

    bool hazir() const { return hazir_; }
    const posix_spawn_file_actions_t* eylemler() const { return &eylemler_; }

  private:
    posix_spawn_file_actions_t eylemler_{};
    bool kuruldu_;
    bool hazir_ = false;
};

// A clean signal state: the host may block signals or ignore SIGPIPE, and an ignored signal
// would otherwise stay ignored in the child across exec.
class SurecNitelikleri {
  public:
    SurecNitelikleri() : kuruldu_(posix_spawnattr_init(&nitelikler_) == 0) {
        sigset_t bos;
        sigset_t hepsi;
        sigemptyset(&bos);
        sigemptyset(&hepsi);
        for (int sinyal = 1; sinyal < NSIG; ++sinyal) {
            if (sinyal != SIGKILL && sinyal != SIGSTOP) sigaddset(&hepsi, sinyal);
        }
        const int bayraklar =
            POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | ZARV_HEPSINI_KAPAT_BAYRAGI;
        hazir_ = kuruldu_ &&
                 posix_spawnattr_setflags(&nitelikler_, static_cast<short>(bayraklar)) == 0 &&
                 posix_spawnattr_setsigmask(&nitelikler_, &bos) == 0 &&
                 posix_spawnattr_setsigdefault(&nitelikler_, &hepsi) == 0;
    }
    ~SurecNitelikleri() {
        if (kuruldu_) posix_spawnattr_destroy(&nitelikler_);
    }
    SurecNitelikleri(const SurecNitelikleri&) = delete;
    SurecNitelikleri& operator=(const SurecNitelikleri&) = delete;

    bool hazir() const { return hazir_; }
    const posix_spawnattr_t* nitelikler() const { return &nitelikler_; }

  private:
    posix_spawnattr_t nitelikler_{};
    bool kuruldu_;
    bool hazir_ = false;
};

void bitmesiniBekle(pid_t pid) {
    int durum = 0;
    while (::waitpid(pid, &durum, 0) == -1 && errno == EINTR) {
    }
}

// A child that ends before the host (a browser handing the address to one already running
// does so at once) would stay a zombie for the host's whole life; a small detached thread
// reaps it. Without a thread the zombie stays until the host ends, which is harmless.
void arkadaBekle(pid_t pid) {
    try {
        std::thread([pid] { bitmesiniBekle(pid); }).detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace

std::optional<std::string> yoldaBul(const std::string& ad) {
    const char* yollar = std::getenv("PATH");
    if (ad.empty() || yollar == nullptr) return std::nullopt;
    std::string_view kalan = yollar;
    while (!kalan.empty()) {
        const std::size_t iki = kalan.find(':');
        const std::string_view dizin = kalan.substr(0, iki);
        if (!dizin.empty() && dizin.front() == '/') {
            std::string aday(dizin);
            aday += '/';
            aday += ad;
            if (calistirilabilirMi(aday)) return aday;
        }
        if (iki == std::string_view::npos) break;
        kalan.remove_prefix(iki + 1);
    }
    return std::nullopt;
}

bool baslat(const std::string& program, const std::vector<std::string>& argumanlar, bool bekle) {
    // Looked up here rather than with posix_spawnp, whose search has faults on macOS.
    std::string yol = program;
    if (program.find('/') == std::string::npos) {
        std::optional<std::string> bulunan = yoldaBul(program);
        if (!bulunan) return false;
        yol = std::move(*bulunan);
    }
    const DosyaEylemleri eylemler;
    const SurecNitelikleri nitelikler;
    if (!eylemler.hazir() || !nitelikler.hazir()) return false;

    std::vector<char*> argv;
    argv.reserve(argumanlar.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arguman : argumanlar)
        argv.push_back(const_cast<char*>(arguman.c_str()));
    argv.push_back(nullptr);

    // Both glibc and macOS report a failed exec as the spawn's own error, so a file that
    // can't be run (a folder, no execute bit, no known format) comes back as false here.
    pid_t pid = 0;
    if (posix_spawn(&pid, yol.c_str(), eylemler.eylemler(), nitelikler.nitelikler(), argv.data(),
                    environ) != 0) {
        return false;
    }
    if (bekle) {
        bitmesiniBekle(pid);
    } else {
        arkadaBekle(pid);
    }
    return true;
}

}  // namespace zarv
