// The connection's way to a TCP socket. The socket is non-blocking, so a new connection's first
// bytes are taken at once if they are there, and an answer is written at once as far as the
// socket takes it; only the rest goes through the event loop.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "sunum/baglanti.hpp"

namespace zarv {

template <>
struct AkisErisimi<asio::ip::tcp::socket> {
    using Soket = asio::ip::tcp::socket;

    static std::size_t hemenOku(Soket& soket, asio::mutable_buffer hedef, Hata& ec) {
        return soket.read_some(hedef, ec);
    }

    static std::size_t hemenYaz(Soket& soket, std::span<const asio::const_buffer> tamponlar,
                                Hata& ec) {
        return asio::write(soket, tamponlar, ec);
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
