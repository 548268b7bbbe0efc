/*
 * Serves the parts of an answer that the connection template uses for every stream type: a cached
 * Date value, the server's own plain-text error answers, the final framing of each answer, and the
 * status line and fields as they go on the wire. baglantiSur is the TCP entry point. It makes the
 * socket non-blocking and then runs one Baglanti over it until that connection ends.
 */
#include "baglanti.hpp"

#include <ctime>

#include "soket_akisi.hpp"

namespace zarv {

namespace {

// The Date field changes once a second; each thread keeps its own copy.
std::string_view tarihAlani() {
    thread_local std::time_t sonSaniye = -1;
    thread_local char metin[40];
    thread_local std::size_t uzunluk = 0;
    const std::time_t simdi = std::time(nullptr);
    // The text is rebuilt only when the second changes, so later calls in the same second return
    // the same thread-local buffer.
    if (simdi != sonSaniye) {
        std::tm utc{};
        gmtime_r(&simdi, &utc);
        // In the C locale the formatted text is 29 characters, well within the 40-byte buffer.
        uzunluk = std::strftime(metin, sizeof metin, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        sonSaniye = simdi;
    }
    return {metin, uzunluk};
}

// 1xx, 204 and 304 answers carry no body; for example, 101 gives 101 / 100 == 1.
bool govdesizDurum(unsigned durum) { return durum / 100 == 1 || durum == 204 || durum == 304; }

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
        // Any other status gets the 400 text, including one this switch has no text of its own
        // for.
        default:
            return "400 Bad Request\n";
    }
}

}  // namespace

namespace baglanti_ic {

// Builds an HTTP/1.1 answer with Connection: close and a plain-text body that repeats the status
// line, then adds Date and framing like any other answer.
void hataCevabi(Cevap& cevap, http::status durum) {
    cevap.version(11);
    cevap.keep_alive(false);
    duzMetinCevabi(cevap, durum, durumMetni(durum));
    cevabiTamamla(http::request_header<>(), cevap);
}

}  // namespace baglanti_ic

void cevabiTamamla(const http::request_header<>& istek, Cevap& cevap) {
    cevap.set(http::field::date, tarihAlani());
    if (govdesizDurum(cevap.result_int())) {
        cevap.body().temizle();
    } else if (cevap.find(http::field::content_length) == cevap.end()) {
        cevap.content_length(ParcaGovde::size(cevap.body()));
    }
    // HEAD clears the body only after Content-Length is set, so the client still learns the full
    // length but receives none of the bytes.
    if (istek.method() == http::verb::head) cevap.body().temizle();
}

void cevapBasiYaz(const Cevap& cevap, std::string& hedef) {
    hedef.append(cevap.version() == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    const unsigned durum = cevap.result_int();
    // Each digit is taken modulo 10, so 404 gives '4','0','4', and any status still yields exactly
    // three digit characters.
    const char rakamlar[3] = {static_cast<char>('0' + durum / 100 % 10),
                              static_cast<char>('0' + durum / 10 % 10),
                              static_cast<char>('0' + durum % 10)};
    hedef.append(rakamlar, 3).append(" ");
    const auto neden = cevap.reason();
    // A reason phrase set by the handler wins; otherwise the standard text for the status is used.
    hedef.append(neden.empty() ? http::obsolete_reason(cevap.result()) : neden).append("\r\n");
    for (const auto& alan : cevap) {
        hedef.append(alan.name_string()).append(": ").append(alan.value()).append("\r\n");
    }
    hedef.append("\r\n");
}

asio::awaitable<void> baglantiSur(asio::ip::tcp::socket soket, const Yonlendirici& yonlendirici,
                                  BaglantiAyari ayar) {
    Hata ec;
    // A socket that can't be made non-blocking is dropped unanswered when it goes out of scope.
    soket.non_blocking(true, ec);
    if (ec) co_return;
    Baglanti<asio::ip::tcp::socket> baglanti(soket, yonlendirici, ayar);
    co_await baglanti.sur();
}

}  // namespace zarv
