// One connection's task, over any Beast stream: its requests one after another, each through
// the router.
//
// Reading a request head must end within `basSuresi`, counted from the start for the first
// request and from its first byte for a later one; nothing else is timed. A connection left
// open waits for its next request without limit and holds no buffer meanwhile. No input makes
// a connection hold more than a small fixed amount: a head, a chunk line or a trailer longer
// than `basSiniri` is refused, and a body is read through in bounded pieces and dropped.
//
// The stream is reached through AkisErisimi, which works for any Beast stream as it is; the
// socket's own (soket_akisi.hpp) tries the socket at once and waits only for what isn't there.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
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

#include "cerceve.hpp"
#include "cevap.hpp"
#include "yonlendirici.hpp"

namespace zarv {

namespace asio = boost::asio;
namespace beast = boost::beast;
using Hata = beast::error_code;

// The parser's own limit on a request head; chunk lines and trailers get the same bound.
inline constexpr std::size_t VARSAYILAN_BAS_SINIRI = 8 * 1024;

struct BaglantiAyari {
    std::chrono::milliseconds basSuresi;
    std::size_t basSiniri = VARSAYILAN_BAS_SINIRI;
};

inline constexpr auto BEKLE = asio::as_tuple(asio::use_awaitable);

// What the connection does with its stream; any Beast stream with close() serves as it is.
template <class Akis>
struct AkisErisimi {
    // Whether oku(..., false) can try the stream without waiting.
    static constexpr bool hemenOkunur = false;

    // Waits until the stream has bytes, holding no buffer (a plain stream can't tell: the
    // read that follows waits instead).
    static asio::awaitable<Hata> okunabilirBekle(Akis&) { co_return Hata{}; }

    // Some bytes into `hedef`. Without `bekle`, what has already arrived or would_block.
    static asio::awaitable<std::pair<Hata, std::size_t>> oku(Akis& akis, asio::mutable_buffer hedef,
                                                             bool bekle) {
        if (!bekle) co_return std::pair{Hata(asio::error::would_block), std::size_t{0}};
        auto [ec, n] = co_await akis.async_read_some(hedef, BEKLE);
        co_return std::pair{ec, n};
    }

    template <class Tamponlar>
    static asio::awaitable<Hata> yaz(Akis& akis, const Tamponlar& tamponlar) {
        auto [ec, n] = co_await asio::async_write(akis, tamponlar, BEKLE);
        co_return ec;
    }

    // Ends whatever waits on the stream: the head deadline's way of closing a connection.
    static void kes(Akis& akis) { akis.close(); }
    // The orderly end after the last answer.
    static void bitir(Akis& akis) { akis.close(); }
};

// Sets what the server decides for every answer after the handler: Date, framing, and the
// body of HEAD.
void cevabiTamamla(const http::request_header<>& istek, Cevap& cevap);

// The status line and header fields of an answer, as they go on the wire.
void cevapBasiYaz(const Cevap& cevap, std::string& hedef);

template <class Akis, class Zamanlayici = asio::steady_timer>
class Baglanti {
  public:
    Baglanti(Akis& akis, const Yonlendirici& yonlendirici, const BaglantiAyari& ayar)
        : akis_(akis), yonlendirici_(yonlendirici), ayar_(ayar), tampon_(ayar.basSiniri) {}

    asio::awaitable<void> sur();

  private:
    using Erisim = AkisErisimi<Akis>;
    using Ayristirici = http::request_parser<http::buffer_body>;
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

    asio::awaitable<Sonuc> basiOku(std::optional<Ayristirici>& ayristirici, bool ilk,
                                   http::status& durum);
    void yeniAyristirici(std::optional<Ayristirici>& ayristirici) const;
    asio::awaitable<Hata> sureliOku(bool& kuruldu);
    asio::awaitable<Hata> bostaOku();
    asio::awaitable<Hata> tamponaOku(bool bekle);
    BasKarari basHatasi(const Hata& ec, std::optional<Ayristirici>& ayristirici, bool satirAlindi,
                        http::status& durum);
    asio::awaitable<Sonuc> govdeyiAt(Ayristirici& ayristirici);
    asio::awaitable<Hata> cevabiYaz(const Cevap& cevap);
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
inline char* atikAlani(std::size_t& boyut) {
    thread_local char alan[16 * 1024];
    boyut = sizeof alan;
    return alan;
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

template <class Akis, class Zamanlayici>
asio::awaitable<Hata> Baglanti<Akis, Zamanlayici>::tamponaOku(bool bekle) {
    const std::size_t bos = tampon_.max_size() - tampon_.size();
    if (bos == 0) co_return Hata(http::error::buffer_overflow);
    auto [ec, n] = co_await Erisim::oku(akis_, tampon_.prepare(bos), bekle);
    tampon_.commit(n);
    co_return ec;
}

// Bytes of a head: what has arrived is taken at once, and only a head still on its way is
// waited for under the deadline, armed once for the whole head.
template <class Akis, class Zamanlayici>
asio::awaitable<Hata> Baglanti<Akis, Zamanlayici>::sureliOku(bool& kuruldu) {
    Hata ec = co_await tamponaOku(false);
    if (ec != asio::error::would_block) co_return ec;
    if (!kuruldu) {
        sureyiKur();
        kuruldu = true;
    }
    co_return co_await tamponaOku(true);
}

// The wait for a later request: no deadline and no buffer, until its first bytes come. A
// wake-up with nothing to read (readiness an earlier read already used up) waits again.
template <class Akis, class Zamanlayici>
asio::awaitable<Hata> Baglanti<Akis, Zamanlayici>::bostaOku() {
    for (;;) {
        tampon_.shrink_to_fit();
        if (Hata ec = co_await Erisim::okunabilirBekle(akis_)) co_return ec;
        const Hata ec = co_await tamponaOku(!Erisim::hemenOkunur);
        if (ec != asio::error::would_block) co_return ec;
    }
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
    const auto veri = tampon_.data();
    const std::string_view bas(static_cast<const char*>(veri.data()), veri.size());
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
            static_cast<char*>(veri.data())[s.kucukRakam] = '1';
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
    bool kuruldu = false;
    Sonuc sonuc = Sonuc::tamam;
    // Empty lines before the request line are dropped as they come; for a later request they
    // start no deadline.
    for (;;) {
        tampon_.consume(
            bosSatirUzunlugu({static_cast<const char*>(tampon_.data().data()), tampon_.size()}));
        if (tampon_.size() > 0) break;
        if (Hata ec = ilk ? co_await sureliOku(kuruldu) : co_await bostaOku()) {
            sonuc = Sonuc::kapat;
            break;
        }
    }
    bool satirAlindi = false;
    bool dahaOku = false;
    while (sonuc == Sonuc::tamam) {
        if (dahaOku) {
            if (co_await sureliOku(kuruldu)) sonuc = Sonuc::kapat;
            dahaOku = false;
            continue;
        }
        Hata ec;
        const std::size_t alinan = ayristirici->put(tampon_.data(), ec);
        tampon_.consume(alinan);
        satirAlindi = satirAlindi || alinan > 0;
        if (!ec) break;  // the parser stops at the end of the head
        if (ec == http::error::need_more) {
            dahaOku = true;
            continue;
        }
        switch (basHatasi(ec, ayristirici, satirAlindi, durum)) {
            case BasKarari::yeniden:
                break;
            case BasKarari::dahaOku:
                dahaOku = true;
                break;
            case BasKarari::bozuk:
                sonuc = Sonuc::bozuk;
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
    std::size_t atikBoyu = 0;
    char* const atik = baglanti_ic::atikAlani(atikBoyu);
    if (!ayristirici.chunked()) {
        std::uint64_t kalan = ayristirici.content_length().value_or(0);
        const std::size_t tampondaki =
            static_cast<std::size_t>(std::min<std::uint64_t>(kalan, tampon_.size()));
        tampon_.consume(tampondaki);
        kalan -= tampondaki;
        while (kalan > 0) {
            const std::size_t istenen =
                static_cast<std::size_t>(std::min<std::uint64_t>(kalan, atikBoyu));
            auto [ec, n] = co_await Erisim::oku(akis_, asio::buffer(atik, istenen), true);
            if (ec) co_return Sonuc::kapat;
            kalan -= n;
        }
        co_return Sonuc::tamam;
    }
    ayristirici.eager(true);
    for (;;) {
        ayristirici.get().body().data = atik;
        ayristirici.get().body().size = atikBoyu;
        Hata ec;
        tampon_.consume(ayristirici.put(tampon_.data(), ec));
        if (ayristirici.is_done()) co_return Sonuc::tamam;
        if (ec == http::error::need_buffer) continue;
        if (ec && ec != http::error::need_more) co_return Sonuc::bozuk;
        ec = co_await tamponaOku(true);
        if (ec == http::error::buffer_overflow) co_return Sonuc::bozuk;
        if (ec) co_return Sonuc::kapat;
    }
}

template <class Akis, class Zamanlayici>
asio::awaitable<Hata> Baglanti<Akis, Zamanlayici>::cevabiYaz(const Cevap& cevap) {
    basMetni_.clear();
    cevapBasiYaz(cevap, basMetni_);
    boost::container::small_vector<asio::const_buffer, 8> tamponlar;
    tamponlar.emplace_back(basMetni_.data(), basMetni_.size());
    const auto& govde = cevap.body();
    for (const auto& p : govde.parcalar)
        tamponlar.emplace_back(p.veri ? p.veri : govde.sahip.data() + p.ofset, p.uzunluk);
    co_return co_await Erisim::yaz(akis_, std::span<const asio::const_buffer>(tamponlar));
}

// The server's own answer to a request it won't serve, and the end of the connection.
template <class Akis, class Zamanlayici>
asio::awaitable<void> Baglanti<Akis, Zamanlayici>::hataylaBitir(http::status durum) {
    Cevap cevap;
    baglanti_ic::hataCevabi(cevap, durum);
    co_await cevabiYaz(cevap);
    Erisim::bitir(akis_);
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
        // An HTTP/1.0 client never gets a 1xx answer (RFC 9110 section 15.2), and one that sent
        // its body already needs no invitation.
        if (istek.version() >= 11 && !ayristirici->is_done() && tampon_.size() == 0 &&
            beast::iequals(istek[http::field::expect], "100-continue")) {
            static constexpr std::string_view DEVAM = "HTTP/1.1 100 Continue\r\n\r\n";
            const asio::const_buffer devam(DEVAM.data(), DEVAM.size());
            if (co_await Erisim::yaz(akis_, std::span<const asio::const_buffer>(&devam, 1)))
                co_return;
        }
        switch (co_await govdeyiAt(*ayristirici)) {
            case Sonuc::tamam:
                break;
            case Sonuc::kapat:
                co_return;
            case Sonuc::bozuk:
                co_return co_await hataylaBitir(http::status::bad_request);
        }
        Cevap cevap;
        // The version first: keep_alive() writes the Connection field for it.
        cevap.version(istek.version() == 10 ? 10 : 11);
        cevap.keep_alive(istek.keep_alive());
        yonlendirici_.yonlendir(istek, cevap);
        cevabiTamamla(istek, cevap);
        if (co_await cevabiYaz(cevap) || !cevap.keep_alive()) {
            Erisim::bitir(akis_);
            co_return;
        }
    }
}

}  // namespace zarv
