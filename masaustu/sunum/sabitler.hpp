// The server's own setting, fixed at build time: the shipped value and the short one of the
// test build are two object files.
#pragma once

#include <chrono>

namespace zarv {

extern const std::chrono::milliseconds ISTEK_BASI_SURESI;  // request-head limit: 10 s

}  // namespace zarv
