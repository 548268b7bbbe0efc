#include "baglanti.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <ctime>
#include <tuple>

namespace zarv {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

constexpr auto BEKLE = asio::as_tuple(asio::use_awaitable);

// The Date header changes once a second; each thread keeps its own copy.
std::string_view tarihBasligi() {
    thread_local std::time_t sonSaniye = -1;
    thread_local char metin[40];
    thread_local std::size_t uzunluk = 0;
    const std::time_t simdi = std::time(nullptr);
    if (simdi != sonSaniye) {
        std::tm utc{};
        gmtime_r(&simdi, &utc);
        uzunluk = std::strftime(metin, sizeof metin, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        sonSaniye = simdi;
    }
    return {metin, uzunluk};
}

bool govdesizDurum(unsigned durum) { return durum / 100 == 1 || durum == 204 || durum == 304; }

void hataCevabi(Cevap& cevap, http::status durum, std::string_view govde) {
    cevap.result(durum);
    cevap.set(http::field::content_type, "text/plain; charset=utf-8");
    cevap.set(http::field::connection, "close");
    cevap.body().ekle(govde);
    cevap.keep_alive(false);
}

// A head the parser refused gets the server's own answer; a client that went away, reset the
// connection or was too slow gets none (false).
bool basHatasiCevabi(const beast::error_code& ec, Cevap& cevap) {
    if (ec == http::error::header_limit) {
        hataCevabi(cevap, http::status::request_header_fields_too_large,
                   "431 Request Header Fields Too Large\n");
        return true;
    }
    const auto& httpHatalari = http::make_error_code(http::error::bad_method).category();
    const bool ayristirmaHatasi = ec.category() == httpHatalari &&
                                  ec != http::error::end_of_stream &&
                                  ec != http::error::partial_message;
    if (ayristirmaHatasi) hataCevabi(cevap, http::status::bad_request, "400 Bad Request\n");
    return ayristirmaHatasi;
}

// A request body the handlers ignore: read in pieces into a scratch area and dropped, so its
// bytes never count as the next request and memory stays bounded whatever its size.
asio::awaitable<bool> govdeyiAt(beast::tcp_stream& akis, beast::flat_buffer& tampon,
                                http::request_parser<http::buffer_body>& ayristirici) {
    thread_local char atik[16 * 1024];
    while (!ayristirici.is_done()) {
        ayristirici.get().body().data = atik;
        ayristirici.get().body().size = sizeof atik;
        auto [ec, n] = co_await http::async_read(akis, tampon, ayristirici, BEKLE);
        if (ec && ec != http::error::need_buffer) co_return false;
    }
    co_return true;
}

// Reads a request head. A later request on a connection left open is first waited for,
// without limit and holding no buffer, and its deadline starts with its first bytes; the
// first request's starts at once. The socket is non-blocking, so what has already arrived is
// parsed at once and only a head still on its way is awaited under the deadline: most heads
// come whole in one read and never touch the timer.
asio::awaitable<beast::error_code> basiOku(beast::tcp_stream& akis, beast::flat_buffer& tampon,
                                           http::request_parser<http::buffer_body>& ayristirici,
                                           bool bostaBekle, std::chrono::milliseconds basSuresi) {
    beast::error_code ec;
    for (;;) {
        if (bostaBekle) {
            tampon.shrink_to_fit();
            std::tie(ec) = co_await akis.socket().async_wait(asio::socket_base::wait_read, BEKLE);
            if (ec) co_return ec;
        }
        http::read_header(akis.socket(), tampon, ayristirici, ec);
        if (ec != asio::error::would_block) co_return ec;
        // Readiness seen before the last read took the bytes wakes the wait with nothing to
        // read: no request has begun, so no deadline either.
        if (bostaBekle && tampon.size() == 0 && !ayristirici.got_some()) continue;
        akis.expires_after(basSuresi);
        std::tie(ec, std::ignore) =
            co_await http::async_read_header(akis, tampon, ayristirici, BEKLE);
        akis.expires_never();
        co_return ec;
    }
}

// Likewise the answer: written at once as far as the socket takes it, the rest awaited.
asio::awaitable<beast::error_code> cevabiYaz(beast::tcp_stream& akis, Cevap& cevap) {
    http::response_serializer<ParcaGovde> yazici(cevap);
    beast::error_code ec;
    http::write(akis.socket(), yazici, ec);
    if (ec == asio::error::would_block) {
        std::tie(ec, std::ignore) = co_await http::async_write(akis, yazici, BEKLE);
    }
    co_return ec;
}

}  // namespace

void cevabiTamamla(const http::request_header<>& istek, Cevap& cevap) {
    cevap.version(istek.version() == 10 ? 10 : 11);
    cevap.set(http::field::date, tarihBasligi());
    if (govdesizDurum(cevap.result_int())) {
        cevap.body().temizle();
    } else if (cevap.find(http::field::content_length) == cevap.end()) {
        cevap.content_length(ParcaGovde::size(cevap.body()));
    }
    if (istek.method() == http::verb::head) cevap.body().temizle();
}

asio::awaitable<void> baglantiSur(asio::ip::tcp::socket soket, const Yonlendirici& yonlendirici,
                                  std::chrono::milliseconds basSuresi) {
    beast::tcp_stream akis(std::move(soket));
    beast::error_code ec;
    akis.socket().non_blocking(true, ec);
    if (ec) co_return;
    beast::flat_buffer tampon;
    for (bool ilk = true;; ilk = false) {
        // An idle connection holds no buffer while it waits, so thousands of them cost little.
        const bool bostaBekle = !ilk && tampon.size() == 0;
        if (!ilk && !bostaBekle) {
            // A pipelined request is read without waiting, after the worker's other
            // connections had their turn: one client can't hold the thread.
            co_await asio::post(akis.get_executor(), asio::use_awaitable);
        }
        http::request_parser<http::buffer_body> ayristirici;
        ayristirici.body_limit(boost::none);
        ec = co_await basiOku(akis, tampon, ayristirici, bostaBekle, basSuresi);
        Cevap cevap;
        if (ec && !basHatasiCevabi(ec, cevap)) co_return;
        if (!ec) {
            const auto& istek = ayristirici.get();
            if (beast::iequals(istek[http::field::expect], "100-continue") &&
                !ayristirici.is_done()) {
                static constexpr std::string_view DEVAM = "HTTP/1.1 100 Continue\r\n\r\n";
                auto [yec, yn] = co_await asio::async_write(
                    akis, asio::buffer(DEVAM.data(), DEVAM.size()), BEKLE);
                if (yec) co_return;
            }
            if (!co_await govdeyiAt(akis, tampon, ayristirici)) co_return;
            cevap.keep_alive(istek.keep_alive());
            yonlendirici.yonlendir(istek, cevap);
        }
        const http::request_header<>& bas = ayristirici.get();
        cevabiTamamla(bas, cevap);
        const beast::error_code yec = co_await cevabiYaz(akis, cevap);
        if (yec || !cevap.keep_alive()) {
            beast::error_code yoksay;
            akis.socket().shutdown(asio::ip::tcp::socket::shutdown_send, yoksay);
            co_return;
        }
    }
}

}  // namespace zarv
