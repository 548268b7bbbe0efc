// The connection's way to a TCP socket: the socket is non-blocking, so what has already
// arrived is read at once and an answer is written at once as far as the socket takes it; only
// the rest goes through the event loop. Most requests and answers never wait.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_suffix.hpp>

#include "baglanti.hpp"

namespace zarv {

template <>
struct AkisErisimi<asio::ip::tcp::socket> {
    using Soket = asio::ip::tcp::socket;

    static constexpr bool hemenOkunur = true;

    static asio::awaitable<Hata> okunabilirBekle(Soket& soket) {
        auto [ec] = co_await soket.async_wait(Soket::wait_read, BEKLE);
        co_return ec;
    }

    static asio::awaitable<std::pair<Hata, std::size_t>> oku(Soket& soket,
                                                             asio::mutable_buffer hedef,
                                                             bool bekle) {
        for (;;) {
            Hata ec;
            const std::size_t n = soket.read_some(hedef, ec);
            if (ec != asio::error::would_block || !bekle) co_return std::pair{ec, n};
            std::tie(ec) = co_await soket.async_wait(Soket::wait_read, BEKLE);
            if (ec) co_return std::pair{ec, std::size_t{0}};
        }
    }

    template <class Tamponlar>
    static asio::awaitable<Hata> yaz(Soket& soket, const Tamponlar& tamponlar) {
        Hata ec;
        const std::size_t n = asio::write(soket, tamponlar, ec);
        if (ec != asio::error::would_block) co_return ec;
        beast::buffers_suffix<Tamponlar> kalan(tamponlar);
        kalan.consume(n);
        std::tie(ec, std::ignore) = co_await asio::async_write(soket, kalan, BEKLE);
        co_return ec;
    }

    static void kes(Soket& soket) {
        Hata yoksay;
        soket.close(yoksay);
    }

    static void bitir(Soket& soket) {
        Hata yoksay;
        soket.shutdown(Soket::shutdown_send, yoksay);
    }
};

// One accepted connection until it ends.
asio::awaitable<void> baglantiSur(asio::ip::tcp::socket soket, const Yonlendirici& yonlendirici,
                                  BaglantiAyari ayar);

}  // namespace zarv
