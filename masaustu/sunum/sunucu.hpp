// The loopback listener and the HTTP server that serves on it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sunum/yonlendirici.hpp"

namespace boost::asio {
class io_context;
}

namespace zarv {

// A close-on-exec TCP listener on 127.0.0.1:port (0: any free port) with address reuse.
// Returns the descriptor, or -1 with the failure described in `hata`.
int dinle(int port, std::string& hata);

// "127.0.0.1:PORT" of a listener.
std::string dinleyiciAdresi(int dinleyici);

class Sunucu {
  public:
    // `isciSayisi` worker threads serve the connections; 0: half the processors.
    Sunucu(const Yonlendirici& yonlendirici, std::chrono::milliseconds basSuresi,
           unsigned isciSayisi = 0);
    ~Sunucu();
    Sunucu(const Sunucu&) = delete;
    Sunucu& operator=(const Sunucu&) = delete;

    // The accept loop: runs on the calling thread until an accept fails for good; temporary
    // failures back off. Connections keep being served afterwards.
    void calistir(int dinleyici);

  private:
    struct Isci;
    Isci* isciSec(std::size_t sira);
    void baglantiBasladi();
    void baglantiBitti();

    // Bursts smaller than this leave too little behind to be worth a trim.
    static constexpr std::size_t YIGIN_ESIGI = 256;
    const Yonlendirici& yonlendirici_;
    std::chrono::milliseconds basSuresi_;
    unsigned isciSayisi_;
    std::vector<std::unique_ptr<Isci>> isciler_;  // grown by the accept loop alone
    std::atomic<std::size_t> acikBaglanti_{0};
    std::atomic<std::size_t> tepe_{0};  // most connections open at once since the last trim
};

// Whether an accept failure passes (descriptors or memory running out, a connection gone
// before it was taken) rather than ending the loop.
bool gecici(int hataNo);

// The next back-off after a temporary failure: 5 ms, doubling to 1 s.
std::chrono::milliseconds sonrakiBekleme(std::chrono::milliseconds simdiki);

}  // namespace zarv
