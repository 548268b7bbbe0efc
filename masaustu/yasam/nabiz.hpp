// The heartbeat: the last sign of life of any page, and the script that sends it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "sunum/cevap.hpp"

namespace zarv {

// Whole seconds since the Unix epoch of the last heartbeat (or of the head start while that
// lies ahead). Wall clock on purpose: a clock set back keeps the host up, never ends it early.
extern std::atomic<std::int64_t> sonNabiz;

// Whole seconds since the Unix epoch, from the wall clock.
std::int64_t simdikiSaniye();

// Moves `nabiz` to the greater of its value and `simdi`; never back, whatever the interleaving.
void nabizIlerlet(std::atomic<std::int64_t>& nabiz, std::int64_t simdi);

// The heartbeat route's handler: reads nothing of the request, answers 204 "no-store".
void nabizIsle(const Istek& istek, Cevap& cevap);

inline constexpr std::string_view NABIZ_YOLU = "/__nabiz";

// One object for the whole program (an inline array), so every page points at the same bytes.
inline constexpr char NABIZ_BETIGI_METNI[] =
    "<script>(function(){function n(){try{fetch(\"/__nabiz\",{cache:\"no-store\"})"
    ".catch(function(){})}catch(e){}}n();setInterval(n,5000);"
    "document.addEventListener(\"visibilitychange\",n)})();</script>";
inline constexpr std::string_view NABIZ_BETIGI{NABIZ_BETIGI_METNI, sizeof NABIZ_BETIGI_METNI - 1};
static_assert(NABIZ_BETIGI.size() == 190);

// The watchdog's rule: end once the clock is more than `sinir` seconds past `sonNabiz`.
constexpr bool bostaMi(std::int64_t simdi, std::int64_t nabiz, std::int64_t sinir) {
    return simdi - nabiz > sinir;
}

// The idle watchdog: every BEKCI_ARALIGI it applies the rule with BOSTA_SINIRI, and ends the
// process with status 0 at once when it holds.
[[noreturn]] void bekci();

}  // namespace zarv
