/*
 * A fake timer, an answer splitter and a fixture that drives one Baglanti over two connected Beast
 * test streams on a per-thread io_context. Fake timers register while alive; firing or cancelling
 * posts the stored handler, so it runs at the next isle(). Each fixture call runs the loop until
 * no handler is ready, and rethrows an exception the connection task ended with.
 */
#include "destek/baglanti_duzenegi.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

namespace zarv::deneme {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::vector<SahteZamanlayici*>& canlilar() {
    static std::vector<SahteZamanlayici*> liste;
    return liste;
}

}  // namespace

SahteZamanlayici::SahteZamanlayici(const asio::any_io_executor& yurutucu) : yurutucu_(yurutucu) {
    canlilar().push_back(this);
}

// Cancelled first, so a pending handler still gets operation_aborted.
SahteZamanlayici::~SahteZamanlayici() {
    cancel();
    std::erase(canlilar(), this);
}

void SahteZamanlayici::tamamla(const Hata& ec) {
    if (!bekleyen_) return;
    // std::exchange empties bekleyen_ before posting, so a second firing does nothing and the
    // handler may re-arm the timer.
    asio::post(yurutucu_, [isleyici = std::exchange(bekleyen_, nullptr), ec] { isleyici(ec); });
}

std::size_t SahteZamanlayici::cancel() {
    const bool vardi = static_cast<bool>(bekleyen_);
    tamamla(asio::error::operation_aborted);
    return vardi ? 1 : 0;
}

std::vector<std::chrono::milliseconds> SahteZamanlayici::kurulular() {
    std::vector<std::chrono::milliseconds> sureler;
    for (const SahteZamanlayici* z : canlilar())
        if (z->bekleyen_) sureler.push_back(z->sure_);
    return sureler;
}

void SahteZamanlayici::hepsiniDoldur() {
    for (SahteZamanlayici* z : canlilar()) z->tamamla({});
}

std::optional<std::vector<AlinanYanit>> yanitlariAyir(std::string_view tel,
                                                      const std::vector<bool>& headMi) {
    constexpr std::string_view YANIT_BASI = "HTTP/1.";
    std::vector<AlinanYanit> yanitlar;
    std::size_t istek = 0;
    while (!tel.empty()) {
        // A HEAD answer has no body on the wire. Unless told, a body that would be missing or
        // begin with the next answer's status line is taken for one.
        bool head = istek < headMi.size() && headMi[istek];
        if (istek >= headMi.size()) {
            http::response_parser<http::empty_body> bas;
            beast::error_code ec;
            const std::size_t n = bas.put(asio::buffer(tel.data(), tel.size()), ec);
            if (ec || !bas.is_header_done()) return std::nullopt;
            const std::string_view kalan = tel.substr(n);
            // "Content-Length: 5" followed at once by "HTTP/1.1 ..." or by nothing is taken for
            // HEAD; a zero or missing length never is.
            head = (kalan.empty() || kalan.starts_with(YANIT_BASI)) &&
                   bas.content_length().value_or(0) > 0;
        }
        http::response_parser<http::string_body> okuyucu;
        // With no body limit and eager parsing, one put reads a whole answer of any size.
        okuyucu.body_limit(boost::none);
        okuyucu.eager(true);
        okuyucu.skip(head);
        beast::error_code ec;
        std::size_t n = okuyucu.put(asio::buffer(tel.data(), tel.size()), ec);
        // An answer with neither a length nor chunking takes the rest of the wire as its body.
        if (ec == http::error::need_more && okuyucu.is_header_done() && okuyucu.need_eof()) {
            okuyucu.put_eof(ec);  // a body that runs to the end of the connection
            n = tel.size();
        }
        if (ec || !okuyucu.is_done()) return std::nullopt;
        tel.remove_prefix(n);
        auto& y = okuyucu.get();
        // For example, with 100 then 200, both are kept but only the 200 advances the HEAD index.
        if (y.result_int() / 100 != 1) ++istek;  // an interim answer belongs to no request
        yanitlar.push_back({y.result_int(), y.version(), http::fields(y.base()), y.body()});
    }
    return yanitlar;
}

asio::io_context& Duzenek::ortakBaglam() {
    thread_local asio::io_context baglam;
    return baglam;
}

Duzenek::Duzenek(const Yonlendirici& yonlendirici, BaglantiAyari ayar, std::size_t okumaBoyu)
    : sunucu_(baglam_), istemci_(baglam_), baglanti_(sunucu_, yonlendirici, ayar) {
    sunucu_.connect(istemci_);
    if (okumaBoyu != 0) sunucu_.read_size(okumaBoyu);
    // The completion marks bitti_ and keeps any exception for isle() to rethrow.
    asio::co_spawn(baglam_, baglanti_.sur(), [this](std::exception_ptr e) {
        bitti_ = true;
        hata_ = e;
    });
    isle();
}

Duzenek::~Duzenek() {
    // Closing the client lets the server's read see the end, so the task can finish in the final
    // isle().
    istemci_.close();
    isle();
}

void Duzenek::isle() {
    for (;;) {
        // poll() leaves the context stopped once it runs out of work, hence restart. The loop ends
        // when a pass runs no handler, since handlers can queue more.
        baglam_.restart();
        if (baglam_.poll() == 0) break;
    }
    if (hata_) std::rethrow_exception(std::exchange(hata_, nullptr));
}

void Duzenek::gonder(std::string_view veri) {
    if (!veri.empty()) {
        beast::error_code ec;
        asio::write(istemci_, asio::buffer(veri.data(), veri.size()), ec);
    }
    // The loop runs even when there was nothing to write.
    isle();
}

void Duzenek::kapat() {
    istemci_.close();
    isle();
}

std::string Duzenek::al() {
    std::string alinan(istemci_.str());
    // Cleared so the next call returns only new bytes.
    istemci_.clear();
    return alinan;
}

}  // namespace zarv::deneme
