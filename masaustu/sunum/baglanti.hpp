// One connection's task, over any Beast stream: its requests one after another, each through
// the router.
//
// Reading a request head must end within `basSuresi`, counted from the start for the first
// request and from its first byte for a later one; nothing else is timed. A connection left
// open waits for its next request without limit, holding a small read buffer. No input makes a
// connection hold more than a fixed amount: a head, a chunk line or a trailer longer than
// `basSiniri` is refused, and a body is read through in bounded pieces and dropped.
//
// Each request costs one wait in the event loop, one read and one write: the wait reads too
// (a readiness-only wait would re-arm the descriptor with a system call every time), and the
// answer is written at once as far as the stream takes it (AkisErisimi: the socket's own, in
// soket_akisi.hpp, tries the socket; any other Beast stream waits).
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/container/small_vector.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "sunum/cerceve.hpp"
#include "sunum/cevap.hpp"
#include "sunum/yonlendirici.hpp"

namespace zarv {

namespace asio = boost::asio;
namespace beast = boost::beast;
using Hata = beast::error_code;

// The parser's own limit on a request head; chunk lines and trailers get the same bound.
inline constexpr std::size_t VARSAYILAN_BAS_SINIRI = 8 * 1024;
// What a connection reads into at a time unless a head needs more; what an idle one keeps.
inline constexpr std::size_t OKUMA_PAYI = 1024;

struct BaglantiAyari {
    std::chrono::milliseconds basSuresi;
    std::size_t basSiniri = VARSAYILAN_BAS_SINIRI;
};

inline constexpr auto BEKLE = asio::as_tuple(asio::use_awaitable);

// What the connection does with its stream beyond waiting on it; any Beast stream with close()
// serves as it is.
template <class Akis>
struct AkisErisimi {
    // Bytes that have already arrived, without waiting; a plain stream can't tell them.
    static std::size_t hemenOku(Akis&, asio::mutable_buffer, Hata& ec) {
        ec = asio::error::would_block;
        return 0;
    }
    // As much as the stream takes without waiting.
    static std::size_t hemenYaz(Akis&, std::span<const asio::const_buffer>, Hata& ec) {
        ec = asio::error::would_block;
        return 0;
    }
    // Ends whatever waits on the stream: the head deadline's way of closing a connection.
    static void kes(Akis& akis) { akis.close(); }
    // The orderly end after the last answer.
    static void bitir(Akis& akis) { akis.close(); }
};

// What the server decides for every answer after the handler: a status without content loses
// its body, and HEAD the body's bytes. The result is the length the head must announce when
// the handler set none.
std::optional<std::uint64_t> cevabiTamamla(http::verb yontem, Cevap& cevap);

// The head of an answer as it goes on the wire: the status line, the Date and the length that
// the server adds, then the handler's fields.
void cevapBasiYaz(const Cevap& cevap, std::optional<std::uint64_t> uzunluk, std::string& hedef);

template <class Akis, class Zamanlayici = asio::steady_timer>
class Baglanti {
  public:
    Baglanti(Akis& akis, const Yonlendirici& yonlendirici, const BaglantiAyari& ayar)
        : akis_(akis), yonlendirici_(yonlendirici), ayar_(ayar), tampon_(ayar.basSiniri) {}

    asio::awaitable<void> sur();

  private:
    using Erisim = AkisErisimi<Akis>;
    using Ayristirici = http::request_parser<http::buffer_body>;
    using Tamponlar = boost::container::small_vector<asio::const_buffer, 8>;
    enum class Sonuc { tamam, kapat, bozuk };
    // After a refused head: parse the same bytes again, read more first, or answer and end.
    enum class BasKarari { yeniden, dahaOku, bozuk };

    // The head deadline: armed only while a head is awaited, and then it closes the stream.
    // The timer's handler holds a weak reference, so it never outlives the connection.
    struct Bekci {
        template <class Yurutucu>
        explicit Bekci(const Yurutucu& yurutucu) : sayac(yurutucu) {}
        Zamanlayici sayac;
        Akis* akis = nullptr;  // while armed
        bool doldu = false;
    };

    std::string_view tampondaki() const {
        return {static_cast<const char*>(tampon_.data().data()), tampon_.size()};
    }
    asio::mutable_buffer okunacakAlan();
    void yeniAyristirici(std::optional<Ayristirici>& ayristirici) const;
    asio::awaitable<Sonuc> basiOku(std::optional<Ayristirici>& ayristirici, bool ilk,
                                   http::status& durum);
    BasKarari basHatasi(const Hata& ec, std::optional<Ayristirici>& ayristirici, bool satirAlindi,
                        http::status& durum);
    asio::awaitable<Sonuc> govdeyiAt(Ayristirici& ayristirici);
    Tamponlar cevapTamponlari(const Cevap& cevap, std::optional<std::uint64_t> uzunluk);
    asio::awaitable<Hata> kalaniYaz(std::span<const asio::const_buffer> tamponlar,
                                    std::size_t yazilan);
    asio::awaitable<void> hataylaBitir(http::status durum);
    void sureyiKur();
    void sureyiKaldir();

    Akis& akis_;
    const Yonlendirici& yonlendirici_;
    BaglantiAyari ayar_;
    beast::flat_buffer tampon_;  // at most basSiniri bytes
    std::string basMetni_;
    std::shared_ptr<Bekci> bekci_;  // made when first needed
};

// --- implementation --------------------------------------------------------------------------

namespace baglanti_ic {

// Room for a body nobody reads; its bytes are dropped, so every connection of a thread
// shares it.
inline asio::mutable_buffer atikAlani() {
    thread_local char alan[16 * 1024];
    return asio::buffer(alan);
}

void hataCevabi(Cevap& cevap, http::status durum);

}  // namespace baglanti_ic

template <class Akis, class Zamanlayici>
void Baglanti<Akis, Zamanlayici>::sureyiKur() {
    if (!bekci_) bekci_ = std::make_shared<Bekci>(akis_.get_executor());
    bekci_->akis = &akis_;
    bekci_->doldu = false;
    bekci_->sayac.expires_after(ayar_.basSuresi);
    bekci_->sayac.async_wait([zayif = std::weak_ptr<Bekci>(bekci_)](const Hata& ec) {
        const std::shared_ptr<Bekci> b = zayif.lock();
        if (ec || !b || b->akis == nullptr) return;
        b->doldu = true;
        Erisim::kes(*std::exchange(b->akis, nullptr));
    });
}

template <class Akis, class Zamanlayici>
void Baglanti<Akis, Zamanlayici>::sureyiKaldir() {
    bekci_->akis = nullptr;  // a handler already on its way finds nothing to close
    bekci_->sayac.cancel();
}

// The free room of the buffer, at least OKUMA_PAYI of it while the limit allows.
template <class Akis, class Zamanlayici>
asio::mutable_buffer Baglanti<Akis, Zamanlayici>::okunacakAlan() {
    const std::size_t bos = tampon_.capacity() - tampon_.size();
    const std::size_t sinir = tampon_.max_size() - tampon_.size();
    return tampon_.prepare(std::min(sinir, std::max(bos, OKUMA_PAYI)));
}

template <class Akis, class Zamanlayici>
void Baglanti<Akis, Zamanlayici>::yeniAyristirici(std::optional<Ayristirici>& ayristirici) const {
    ayristirici.emplace();
    ayristirici->header_limit(static_cast<std::uint32_t>(ayar_.basSiniri));
    ayristirici->body_limit(boost::none);
}

// What a refused head leads to: `bozuk` with the server's answer in `durum`, or a fresh parser
// for the same bytes.
template <class Akis, class Zamanlayici>
auto Baglanti<Akis, Zamanlayici>::basHatasi(const Hata& ec, std::optional<Ayristirici>& ayristirici,
                                            bool satirAlindi, http::status& durum) -> BasKarari {
    const std::string_view bas = tampondaki();
    durum = http::status::bad_request;
    if (ec == http::error::header_limit) {
        // The parser takes the request line first and then the fields, each within the limit.
        durum = satirAlindi ? http::status::request_header_fields_too_large
                            : basSiniriDurumu(bas, ayar_.basSiniri);
        return BasKarari::bozuk;
    }
    if (ec != http::error::bad_version) return BasKarari::bozuk;
    // The parser knows HTTP/1.0 and 1.1 only, and judges the version before the line's end.
    const SurumIncelemesi s = surumIncele(bas);
    switch (s.karar) {
        case SurumKarari::eksik:
            if (tampon_.size() == tampon_.max_size()) {
                durum = basSiniriDurumu(bas, ayar_.basSiniri);
                return BasKarari::bozuk;
            }
            yeniAyristirici(ayristirici);
            return BasKarari::dahaOku;
        case SurumKarari::birBir:
            static_cast<char*>(tampon_.data().data())[s.kucukRakam] = '1';
            yeniAyristirici(ayristirici);
            return BasKarari::yeniden;
        case SurumKarari::desteklenmiyor:
            durum = http::status::http_version_not_supported;
            return BasKarari::bozuk;
        case SurumKarari::bozuk:
            break;
    }
    return BasKarari::bozuk;
}

// Reads a request head. `kapat`: the client went away or missed the deadline, no answer;
// `bozuk`: the server's own answer `durum`, then the end.
template <class Akis, class Zamanlayici>
asio::awaitable<typename Baglanti<Akis, Zamanlayici>::Sonuc> Baglanti<Akis, Zamanlayici>::basiOku(
    std::optional<Ayristirici>& ayristirici, bool ilk, http::status& durum) {
    bool kuruldu = false;      // the deadline is armed
    bool basladi = false;      // a byte of the request line is here
    bool satirAlindi = false;  // the parser has taken the request line
    Sonuc sonuc = Sonuc::tamam;
    for (bool hemen = ilk;; hemen = false) {
        if (!basladi) {
            // Empty lines before the request line are dropped (RFC 9112 section 2.2); for a
            // later request they start no deadline.
            tampon_.consume(bosSatirUzunlugu(tampondaki()));
            basladi = tampon_.size() > 0;
        }
        if (basladi) {
            Hata ec;
            const std::size_t alinan = ayristirici->put(tampon_.data(), ec);
            tampon_.consume(alinan);
            satirAlindi = satirAlindi || alinan > 0;
            if (!ec) break;  // the parser stops at the end of the head
            if (ec != http::error::need_more) {
                const BasKarari karar = basHatasi(ec, ayristirici, satirAlindi, durum);
                if (karar == BasKarari::yeniden) continue;
                if (karar == BasKarari::bozuk) {
                    sonuc = Sonuc::bozuk;
                    break;
                }
            }
        }
        if (tampon_.size() == tampon_.max_size()) {  // the parser's own limit comes first
            durum = satirAlindi ? http::status::request_header_fields_too_large
                                : basSiniriDurumu(tampondaki(), ayar_.basSiniri);
            sonuc = Sonuc::bozuk;
            break;
        }
        // A new connection's first bytes are usually there already: taken without a deadline.
        Hata ec = asio::error::would_block;
        if (hemen) tampon_.commit(Erisim::hemenOku(akis_, okunacakAlan(), ec));
        if (ec == asio::error::would_block) {
            if ((ilk || basladi) && !kuruldu) {
                sureyiKur();
                kuruldu = true;
            }
            if (!basladi && tampon_.capacity() > OKUMA_PAYI) tampon_.shrink_to_fit();
            std::size_t n = 0;
            std::tie(ec, n) = co_await akis_.async_read_some(okunacakAlan(), BEKLE);
            tampon_.commit(n);
        }
        if (ec) {
            sonuc = Sonuc::kapat;
            break;
        }
    }
    if (kuruldu) {
        // A deadline that fired while the last bytes came in still ends the connection.
        if (bekci_->doldu) sonuc = Sonuc::kapat;
        sureyiKaldir();
    }
    co_return sonuc;
}

// A body the handlers ignore: read through in bounded pieces and dropped, so its bytes never
// count as the next request. A chunked body goes through the parser; a line or trailer that
// outgrows the buffer, or any other framing fault, is `bozuk` (RFC 9112 section 7.1).
template <class Akis, class Zamanlayici>
asio::awaitable<typename Baglanti<Akis, Zamanlayici>::Sonuc> Baglanti<Akis, Zamanlayici>::govdeyiAt(
    Ayristirici& ayristirici) {
    const asio::mutable_buffer atik = baglanti_ic::atikAlani();
    if (!ayristirici.chunked()) {
        std::uint64_t kalan = ayristirici.content_length().value_or(0);
        const auto tampondan =
            static_cast<std::size_t>(std::min<std::uint64_t>(kalan, tampon_.size()));
        tampon_.consume(tampondan);
        kalan -= tampondan;
        while (kalan > 0) {
            const auto istenen =
                static_cast<std::size_t>(std::min<std::uint64_t>(kalan, atik.size()));
            auto [ec, n] = co_await akis_.async_read_some(asio::buffer(atik, istenen), BEKLE);
            if (ec) co_return Sonuc::kapat;
            kalan -= n;
        }
        co_return Sonuc::tamam;
    }
    ayristirici.eager(true);
    for (;;) {
        ayristirici.get().body().data = atik.data();
        ayristirici.get().body().size = atik.size();
        Hata ec;
        tampon_.consume(ayristirici.put(tampon_.data(), ec));
        if (ayristirici.is_done()) co_return Sonuc::tamam;
        if (ec == http::error::need_buffer) continue;
        if (ec && ec != http::error::need_more) co_return Sonuc::bozuk;
        if (tampon_.size() == tampon_.max_size()) co_return Sonuc::bozuk;
        std::size_t n = 0;
        std::tie(ec, n) = co_await akis_.async_read_some(okunacakAlan(), BEKLE);
        tampon_.commit(n);
        if (ec) co_return Sonuc::kapat;
    }
}

// The head as text, then the body's pieces where they lie.
template <class Akis, class Zamanlayici>
auto Baglanti<Akis, Zamanlayici>::cevapTamponlari(const Cevap& cevap,
                                                  std::optional<std::uint64_t> uzunluk)
    -> Tamponlar {
    basMetni_.clear();
    cevapBasiYaz(cevap, uzunluk, basMetni_);
    Tamponlar tamponlar;
    tamponlar.emplace_back(basMetni_.data(), basMetni_.size());
    const auto& govde = cevap.body();
    for (const auto& p : govde.parcalar)
        tamponlar.emplace_back(p.veri ? p.veri : govde.sahip.data() + p.ofset, p.uzunluk);
    return tamponlar;
}

// What the stream did not take at once.
template <class Akis, class Zamanlayici>
asio::awaitable<Hata> Baglanti<Akis, Zamanlayici>::kalaniYaz(
    std::span<const asio::const_buffer> tamponlar, std::size_t yazilan) {
    beast::buffers_suffix<std::span<const asio::const_buffer>> kalan(tamponlar);
    kalan.consume(yazilan);
    auto [ec, n] = co_await asio::async_write(akis_, kalan, BEKLE);
    co_return ec;
}

// The server's own answer to a request it won't serve, and the end of the connection.
template <class Akis, class Zamanlayici>
asio::awaitable<void> Baglanti<Akis, Zamanlayici>::hataylaBitir(http::status durum) {
    Cevap cevap;
    baglanti_ic::hataCevabi(cevap, durum);
    const Tamponlar tamponlar = cevapTamponlari(cevap, cevabiTamamla(http::verb::unknown, cevap));
    Hata ec;
    const std::size_t yazilan = Erisim::hemenYaz(akis_, tamponlar, ec);
    if (ec == asio::error::would_block) ec = co_await kalaniYaz(tamponlar, yazilan);
    if (!ec) Erisim::bitir(akis_);
}

template <class Akis, class Zamanlayici>
asio::awaitable<void> Baglanti<Akis, Zamanlayici>::sur() {
    for (bool ilk = true;; ilk = false) {
        if (!ilk && tampon_.size() > 0) {
            // A pipelined request waits until the thread's other connections had their turn:
            // one client can't hold the thread.
            co_await asio::post(akis_.get_executor(), asio::use_awaitable);
        }
        std::optional<Ayristirici> ayristirici;
        yeniAyristirici(ayristirici);
        http::status durum = http::status::ok;
        switch (co_await basiOku(ayristirici, ilk, durum)) {
            case Sonuc::tamam:
                break;
            case Sonuc::kapat:
                co_return;
            case Sonuc::bozuk:
                co_return co_await hataylaBitir(durum);
        }
        const auto& istek = ayristirici->get();
        switch (aktarimIncele(istek, istek.version(), ayristirici->chunked())) {
            case AktarimKarari::kodlamasiz:
            case AktarimKarari::parcali:
                break;
            case AktarimKarari::bozuk:
                co_return co_await hataylaBitir(http::status::bad_request);
            case AktarimKarari::bilinmiyor:
                co_return co_await hataylaBitir(http::status::not_implemented);
        }
        if (!ayristirici->is_done()) {
            // An HTTP/1.0 client never gets a 1xx answer (RFC 9110 section 15.2), and one that
            // sent its body already needs no invitation.
            if (istek.version() >= 11 && tampon_.size() == 0 &&
                beast::iequals(istek[http::field::expect], "100-continue")) {
                static constexpr std::string_view DEVAM = "HTTP/1.1 100 Continue\r\n\r\n";
                const asio::const_buffer devam(DEVAM.data(), DEVAM.size());
                Hata ec;
                const std::size_t yazilan = Erisim::hemenYaz(akis_, {&devam, 1}, ec);
                if (ec == asio::error::would_block) ec = co_await kalaniYaz({&devam, 1}, yazilan);
                if (ec) co_return;
            }
            switch (co_await govdeyiAt(*ayristirici)) {
                case Sonuc::tamam:
                    break;
                case Sonuc::kapat:
                    co_return;
                case Sonuc::bozuk:
                    co_return co_await hataylaBitir(http::status::bad_request);
            }
        }
        Cevap cevap;
        // The version first: keep_alive() writes the Connection field for it. An HTTP/1.1
        // answer is kept open unless it says otherwise.
        cevap.version(istek.version() == 10 ? 10 : 11);
        if (istek.version() == 10 || !ayristirici->keep_alive())
            cevap.keep_alive(ayristirici->keep_alive());
        yonlendirici_.yonlendir(istek, cevap);
        const auto uzunluk = cevabiTamamla(istek.method(), cevap);
        const Tamponlar tamponlar = cevapTamponlari(cevap, uzunluk);
        Hata ec;
        const std::size_t yazilan = Erisim::hemenYaz(akis_, tamponlar, ec);
        if (ec == asio::error::would_block) ec = co_await kalaniYaz(tamponlar, yazilan);
        if (ec) co_return;
        if (!cevap.keep_alive()) co_return Erisim::bitir(akis_);
    }
}

}  // namespace zarv
