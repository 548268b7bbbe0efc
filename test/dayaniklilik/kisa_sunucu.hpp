// The short-timing host as the fault tests need it: started alone on its fixed port, warmed
// up, kept alive by heartbeats from a thread of the test, and measured from outside through
// /proc.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "destek/destek.hpp"

namespace zarv::deneme {

// What the host holds at one moment.
struct Olcum {
    long rssKb = 0;      // VmRSS
    long tepeRssKb = 0;  // VmHWM: the peak since start
    int fdSayisi = 0;    // entries of /proc/PID/fd
};

class KisaSunucu {
  public:
    KisaSunucu();
    ~KisaSunucu();
    KisaSunucu(const KisaSunucu&) = delete;
    KisaSunucu& operator=(const KisaSunucu&) = delete;

    bool hazir() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool yasiyor() const;  // not ended (a crash or the idle rule would end it)

    Olcum olc() const;
    // Starts the peak (VmHWM) afresh from the present resident size.
    void tepeyiSifirla() const;
    // The start of a round of load: the peak starts afresh, then the host is measured.
    Olcum turBasi() const {
        tepeyiSifirla();
        return olc();
    }
    // User plus system CPU time of the whole host, in seconds.
    double islemciSaniyesi() const;
    // After a round of load: waits (boundedly) for the descriptors to come back to those of
    // `once` and for the resident size to settle, then measures.
    Olcum sakinles(const Olcum& once) const;

  private:
    bool baslatVeSahiplen();
    void nabizDongusu();
    void isindir();

    Ev ev_;
    pid_t pid_ = -1;
    mutable bool bitti_ = false;  // ended and reaped
    std::thread nabizci_;
    std::mutex kilit_;
    std::condition_variable uyandir_;
    std::atomic<bool> dur_{false};
};

// The host's connections with bytes in their send queue: answers it is still writing.
std::size_t gonderimdeKalanlar();

// Raises this process's soft descriptor limit to its hard limit; children inherit it.
rlim_t fdSiniriniYukselt();

// `n` connections to the short host; stops early when the system refuses more.
std::vector<int> baglantilarAc(std::size_t n);
void hepsiniKapat(std::vector<int>& fdler);

// Closes with a reset instead of an orderly end: SO_LINGER with a zero time.
void sifirlaVeKapat(int fd);

// Memory a small load freed stays with the allocator (an arena per thread), and how much
// depends on where the last blocks landed: over the first two rounds of a load the host's
// resident size may climb to a plateau. The third round must end where it began.
inline constexpr int TUR_SAYISI = 3;
inline constexpr long RSS_PAYI_KB = 2048;

// Whether resident sizes say anything: a sanitizer's allocator holds freed memory back
// (quarantine, shadow).
constexpr bool bellekOlculur() {
#ifdef ZARV_TEMIZLEYICILI
    return false;
#else
    return true;
#endif
}

// Prints the figures of one round for the log: "[olcum] ad tur N: ayrinti; rss ..., fd ...".
void olcumYaz(const char* ad, int tur, const Olcum& once, const Olcum& sonra,
              const std::string& ayrinti);

// Descriptors back exactly after every round; resident memory back within RSS_PAYI_KB after
// the last. `once` comes from turBasi(), `sonra` from sakinles().
void geriDondu(int tur, const Olcum& once, const Olcum& sonra);

double megabayt(long kb);

}  // namespace zarv::deneme
