// Constants fixed at build time. Two object files define them: the shipped values and the
// short ones of the test build, so one library serves both executables.
#pragma once

#include <chrono>

namespace zarv {

extern const int SABIT_PORT;                              // 47110
extern const std::chrono::seconds BAS_AVANSI;             // head start of sonNabiz: 90 s
extern const std::chrono::seconds BOSTA_SINIRI;           // idle limit: 150 s
extern const std::chrono::milliseconds BEKCI_ARALIGI;     // watchdog period: 5 s
extern const std::chrono::milliseconds ISTEK_BASI_SURESI; // request-head limit: 10 s
extern const std::chrono::milliseconds YOKLAMA_SURESI;    // probe time-out: 2 s

}  // namespace zarv
