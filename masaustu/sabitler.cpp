#include "sabitler.hpp"

namespace zarv {

using namespace std::chrono_literals;

#ifdef ZARV_KISA_SURELER
// Test build: the same life in seconds, on a port of its own so tests never meet a real host.
// The idle limit stays above the pages' 5 s heartbeat period, so an open page keeps it alive.
const int SABIT_PORT = 47111;
const std::chrono::seconds BAS_AVANSI = 2s;
const std::chrono::seconds BOSTA_SINIRI = 8s;
const std::chrono::milliseconds BEKCI_ARALIGI = 250ms;
const std::chrono::milliseconds ISTEK_BASI_SURESI = 1500ms;
#else
const int SABIT_PORT = 47110;
const std::chrono::seconds BAS_AVANSI = 90s;
const std::chrono::seconds BOSTA_SINIRI = 150s;
const std::chrono::milliseconds BEKCI_ARALIGI = 5s;
const std::chrono::milliseconds ISTEK_BASI_SURESI = 10s;
#endif
const std::chrono::milliseconds YOKLAMA_SURESI = 2s;

}  // namespace zarv
