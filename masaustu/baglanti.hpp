// One connection's task: its requests one after another, each through the router.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>

#include "yonlendirici.hpp"

namespace zarv {

// Reading a request head must end within `basSuresi`: counted from the start for the first
// request, from its first byte for a later one. Nothing else is timed.
boost::asio::awaitable<void> baglantiSur(boost::asio::ip::tcp::socket soket,
                                         const Yonlendirici& yonlendirici,
                                         std::chrono::milliseconds basSuresi);

// Sets what the server decides for every answer: framing, Date, and the body of HEAD.
void cevabiTamamla(const http::request_header<>& istek, Cevap& cevap);

}  // namespace zarv
