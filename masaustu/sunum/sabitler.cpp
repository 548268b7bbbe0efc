/*
 * Defines the request-head time limit, shortened in builds with ZARV_KISA_SURELER.
 */
#include "sunum/sabitler.hpp"

namespace zarv {

using namespace std::chrono_literals;

#ifdef ZARV_KISA_SURELER
const std::chrono::milliseconds ISTEK_BASI_SURESI = 1500ms;
#else
const std::chrono::milliseconds ISTEK_BASI_SURESI = 10s;
#endif

}  // namespace zarv
