// The host's life, fixed at build time. Two object files define these: the shipped values and
// the short ones of the test build, so one set of libraries serves both executables.
#pragma once

#include <chrono>

namespace zarv {

extern const int SABIT_PORT;                           // 47110
extern const std::chrono::seconds BAS_AVANSI;          // head start of sonNabiz: 90 s
extern const std::chrono::seconds BOSTA_SINIRI;        // idle limit: 150 s
extern const std::chrono::milliseconds BEKCI_ARALIGI;  // watchdog period: 5 s

}  // namespace zarv
