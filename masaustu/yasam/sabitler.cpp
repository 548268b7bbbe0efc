#include "yasam/sabitler.hpp"

namespace zarv {

using namespace std::chrono_literals;

// The ports come from the build, which hands the same numbers to the tests and the bench.
#ifdef ZARV_KISA_SURELER
// Test build: the same life in seconds, on a port of its own so tests never meet a real host.
// The idle limit stays above the pages' 5 s heartbeat period, so an open page keeps it alive.
const int SABIT_PORT = ZARV_KISA_PORT;
const std::chrono::seconds BAS_AVANSI = 2s;
const std::chrono::seconds BOSTA_SINIRI = 8s;
const std::chrono::milliseconds BEKCI_ARALIGI = 250ms;
#else
const int SABIT_PORT = ZARV_SABIT_PORT;
const std::chrono::seconds BAS_AVANSI = 90s;
const std::chrono::seconds BOSTA_SINIRI = 150s;
const std::chrono::milliseconds BEKCI_ARALIGI = 5s;
#endif

}  // namespace zarv
