// Stands in for a browser, an opener or an alert program in the tests. It records how it was
// started into a file under $ZARV_KAYIT (its own view, not a shell's: a shell script would
// add descriptors of its own), then sleeps $ZARV_SAHTE_UYKU_MS milliseconds and ends.
// Record: "key\0value\0" pairs; keys pid, arg (each argument in order, argument zero first),
// fd ("N null|baska r|w|rw"), cwd, engelli, sigpipe and dosya (the file after "-file").
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::string kayit;

void ekle(std::string_view anahtar, std::string_view deger) {
    kayit.append(anahtar);
    kayit += '\0';
    kayit.append(deger);
    kayit += '\0';
}

void tanimlayicilariEkle() {
    struct stat bos {};
    ::stat("/dev/null", &bos);
    for (int fd = 0; fd < 1024; ++fd) {
        const int bayraklar = ::fcntl(fd, F_GETFL);
        if (bayraklar == -1) continue;
        struct stat durum {};
        ::fstat(fd, &durum);
        const bool nullMu = S_ISCHR(durum.st_mode) && durum.st_rdev == bos.st_rdev;
        const int kip = bayraklar & O_ACCMODE;
        ekle("fd", std::to_string(fd) + (nullMu ? " null " : " baska ") +
                       (kip == O_RDONLY   ? "r"
                        : kip == O_WRONLY ? "w"
                                          : "rw"));
    }
}

void sinyalleriEkle() {
    sigset_t engelli;
    sigemptyset(&engelli);
    ::sigprocmask(SIG_BLOCK, nullptr, &engelli);
    ekle("engelli", sigismember(&engelli, SIGUSR1) ? "SIGUSR1" : "yok");
    struct sigaction eylem {};
    ::sigaction(SIGPIPE, nullptr, &eylem);
    ekle("sigpipe", eylem.sa_handler == SIG_IGN   ? "yoksay"
                    : eylem.sa_handler == SIG_DFL ? "varsayilan"
                                                  : "baska");
}

}  // namespace

int main(int argc, char** argv) {
    const char* dizin = std::getenv("ZARV_KAYIT");
    if (dizin == nullptr) return 3;
    ekle("pid", std::to_string(::getpid()));
    for (int i = 0; i < argc; ++i) ekle("arg", argv[i]);
    tanimlayicilariEkle();
    char cwd[PATH_MAX];
    ekle("cwd", ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");
    sinyalleriEkle();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) != "-file") continue;
        std::ifstream dosya(argv[i + 1], std::ios::binary);
        ekle("dosya", std::string(std::istreambuf_iterator<char>(dosya), {}));
    }

    const std::string taslak = std::string(dizin) + "/." + std::to_string(::getpid());
    {
        std::ofstream cikti(taslak, std::ios::binary);
        cikti << kayit;
    }
    // Appears whole or not at all for the test polling the directory.
    std::rename(taslak.c_str(),
                (std::string(dizin) + "/" + std::to_string(::getpid()) + ".kayit").c_str());

    if (const char* uyku = std::getenv("ZARV_SAHTE_UYKU_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(uyku)));
    }
    return 0;
}
