/*
 * Keeps the second of the last heartbeat in a shared atomic that the heartbeat handler only moves
 * forward and the bekci loop polls, ending the process once the idle limit is passed.
 */
#include "yasam/nabiz.hpp"

#include <unistd.h>

#include <ctime>
#include <thread>

#include "yasam/sabitler.hpp"

namespace zarv {

std::atomic<std::int64_t> sonNabiz{0};

std::int64_t simdikiSaniye() { return static_cast<std::int64_t>(std::time(nullptr)); }

void nabizIlerlet(std::atomic<std::int64_t>& nabiz, std::int64_t simdi) {
    // compare_exchange_weak reloads onceki on failure, so the loop also stops once another thread
    // has stored simdi or later.
    std::int64_t onceki = nabiz.load(std::memory_order_relaxed);
    while (onceki < simdi &&
           !nabiz.compare_exchange_weak(onceki, simdi, std::memory_order_relaxed)) {
    }
}

void nabizIsle(const Istek&, Cevap& cevap) {
    nabizIlerlet(sonNabiz, simdikiSaniye());
    cevap.set(http::field::cache_control, "no-store");
    cevap.result(http::status::no_content);
}

void bekci() {
    for (;;) {
        std::this_thread::sleep_for(BEKCI_ARALIGI);
        if (bostaMi(simdikiSaniye(), sonNabiz.load(), BOSTA_SINIRI.count())) {
            // Immediate on purpose: requests in flight are cut off, the browser stays open.
            ::_exit(0);
        }
    }
}

}  // namespace zarv
