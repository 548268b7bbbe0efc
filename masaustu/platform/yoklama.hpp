// Is an instance of the host already answering on the fixed port?
#pragma once

#include <chrono>
#include <string>

namespace zarv {

inline constexpr std::chrono::milliseconds YOKLAMA_SURESI{2000};  // probe time-out: 2 s

// True only when the heartbeat route of the fixed port answers 204 within YOKLAMA_SURESI.
bool calisiyor();

// One GET for `url`, redirects (301, 302, 303, 307, 308 with a Location) followed as GET up
// to 10 times, all within `sure`; true only when the last answer's status is 204. Every
// failure (refused, reset, time-out, not HTTP, an 11th redirect) is false. The status comes
// from the head; no body is ever read. Loopback addresses never go through a proxy.
bool nabizYanitliyor(const std::string& url, std::chrono::milliseconds sure);

}  // namespace zarv
