/*
 * Holds the connection's code that needs no template: the cached Date text, the server's own error
 * answers, the last trim of an answer's body and the writing of its head. After the handler,
 * Baglanti calls cevabiTamamla, then passes its length to cevapBasiYaz. baglantiSur makes the
 * socket non-blocking before a connection runs on it.
 */
#include "sunum/baglanti.hpp"

#include <charconv>
#include <ctime>
#include <iterator>

#include "sunum/soket_akisi.hpp"

namespace zarv {

namespace {

// The Date field changes once a second; each thread keeps its own copy.
std::string_view tarihAlani() {
    // Starting at -1 makes each thread's first call format the time; later calls within the same
    // second reuse the text.
    thread_local std::time_t sonSaniye = -1;
    thread_local char metin[40];
    thread_local std::size_t uzunluk = 0;
    const std::time_t simdi = std::time(nullptr);
    if (simdi != sonSaniye) {
        std::tm utc{};
        gmtime_r(&simdi, &utc);
        // The format always gives 29 characters, so 40 bytes hold it.
        uzunluk = std::strftime(metin, sizeof metin, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        sonSaniye = simdi;
    }
    return {metin, uzunluk};
}

// Dividing by 100 covers 100 to 199; 204 and 304 are matched one by one.
bool govdesizDurum(unsigned durum) { return durum / 100 == 1 || durum == 204 || durum == 304; }

// By the field's number: a look-up by name compares strings.
bool alanVar(const Cevap& cevap, http::field alan) {
    for (const auto& a : cevap)
        if (a.name() == alan) return true;
    return false;
}

std::string_view durumMetni(http::status durum) {
    switch (durum) {
        case http::status::uri_too_long:
            return "414 URI Too Long\n";
        case http::status::request_header_fields_too_large:
            return "431 Request Header Fields Too Large\n";
        case http::status::not_implemented:
            return "501 Not Implemented\n";
        case http::status::http_version_not_supported:
            return "505 HTTP Version Not Supported\n";
        default:
            // Every status not listed above, 400 included, gets the Bad Request text.
            return "400 Bad Request\n";
    }
}

}  // namespace

namespace baglanti_ic {

void hataCevabi(Cevap& cevap, http::status durum) {
    cevap.version(11);
    cevap.keep_alive(false);
    duzMetinCevabi(cevap, durum, durumMetni(durum));
}

}  // namespace baglanti_ic

std::optional<std::uint64_t> cevabiTamamla(http::verb yontem, Cevap& cevap) {
    std::optional<std::uint64_t> uzunluk;
    // A bodiless status gets no computed length, and a Content-Length set by the handler is kept.
    // HEAD clears the body only after the length is taken, so it announces the length a GET would
    // send.
    if (govdesizDurum(cevap.result_int())) {
        cevap.body().temizle();
    } else if (!alanVar(cevap, http::field::content_length)) {
        uzunluk = ParcaGovde::size(cevap.body());
    }
    if (yontem == http::verb::head) cevap.body().temizle();
    return uzunluk;
}

void cevapBasiYaz(const Cevap& cevap, std::optional<std::uint64_t> uzunluk, std::string& hedef) {
    using namespace std::string_view_literals;
    const unsigned durum = cevap.result_int();
    // The status as three digits and a space: 416 gives '4', '1', '6', ' '.
    const char rakamlar[] = {static_cast<char>('0' + durum / 100 % 10),
                             static_cast<char>('0' + durum / 10 % 10),
                             static_cast<char>('0' + durum % 10), ' '};
    const auto neden = cevap.reason();
    hedef.append(cevap.version() == 10 ? "HTTP/1.0 "sv : "HTTP/1.1 "sv)
        .append(rakamlar, sizeof rakamlar)
        .append(neden.empty() ? http::obsolete_reason(cevap.result()) : neden)
        .append("\r\nDate: "sv)
        .append(tarihAlani())
        .append("\r\n"sv);
    if (uzunluk) {
        char sayi[24];
        // Any 64-bit value has at most 20 digits, so 24 characters always hold it.
        const auto [son, hata] = std::to_chars(std::begin(sayi), std::end(sayi), *uzunluk);
        hedef.append("Content-Length: "sv).append(sayi, son).append("\r\n"sv);
    }
    for (const auto& alan : cevap) {
        const auto ad = alan.name_string();
        const auto deger = alan.value();
        hedef.append(ad.data(), ad.size()).append(": "sv).append(deger.data(), deger.size());
        hedef.append("\r\n"sv);
    }
    hedef.append("\r\n"sv);
}

asio::awaitable<void> baglantiSur(asio::ip::tcp::socket soket, const Yonlendirici& yonlendirici,
                                  BaglantiAyari ayar) {
    Hata ec;
    // The immediate read and write attempts need a non-blocking socket; if it can't be set, the
    // connection ends without an answer.
    soket.non_blocking(true, ec);
    if (ec) co_return;
    Baglanti<asio::ip::tcp::socket> baglanti(soket, yonlendirici, ayar);
    co_await baglanti.sur();
}

}  // namespace zarv
