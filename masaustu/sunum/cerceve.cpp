#include "sunum/cerceve.hpp"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/rfc7230.hpp>

namespace zarv {

namespace {

// tchar of RFC 9110 section 5.6.2: what a method is made of.
bool simgeKarakteriMi(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool rakamMi(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t bosSatirUzunlugu(std::string_view veri) {
    const std::size_t n = veri.find_first_not_of("\r\n");
    return n == std::string_view::npos ? veri.size() : n;
}

SurumIncelemesi surumIncele(std::string_view bas) {
    const std::size_t son = bas.find("\r\n");
    if (son == std::string_view::npos) return {SurumKarari::eksik, 0};
    const std::string_view satir = bas.substr(0, son);
    // method SP request-target SP HTTP-version, the version being "HTTP/" DIGIT "." DIGIT
    const std::size_t ilkBosluk = satir.find(' ');
    const std::size_t sonBosluk = satir.rfind(' ');
    constexpr std::string_view AD = "HTTP/";
    const std::string_view surum = satir.substr(sonBosluk + 1);
    if (ilkBosluk == 0 || ilkBosluk == std::string_view::npos || sonBosluk <= ilkBosluk + 1 ||
        surum.size() != AD.size() + 3 || !surum.starts_with(AD) || !rakamMi(surum[5]) ||
        surum[6] != '.' || !rakamMi(surum[7]))
        return {};
    for (std::size_t i = 0; i < ilkBosluk; ++i)
        if (!simgeKarakteriMi(satir[i])) return {};
    if (surum[5] != '1') return {SurumKarari::desteklenmiyor, 0};
    // 1.0 and 1.1 were refused for something else in the line.
    if (surum[7] == '0' || surum[7] == '1') return {};
    return {SurumKarari::birBir, son - 1};
}

http::status basSiniriDurumu(std::string_view bas, std::size_t sinir) {
    bas = bas.substr(0, sinir);
    if (bas.find('\n') != std::string_view::npos)
        return http::status::request_header_fields_too_large;
    const std::size_t bosluk = bas.find(' ');
    if (bosluk == std::string_view::npos || bosluk == 0) return http::status::bad_request;
    for (std::size_t i = 0; i < bosluk; ++i)
        if (!simgeKarakteriMi(bas[i])) return http::status::bad_request;
    return http::status::uri_too_long;
}

AktarimKarari aktarimIncele(const http::fields& alanlar, unsigned surum, bool parcali) {
    const auto [ilk, son] = alanlar.equal_range(http::field::transfer_encoding);
    if (ilk == son) return AktarimKarari::kodlamasiz;
    // HTTP/1.0 has no transfer codings: the framing is faulty even beside a Content-Length.
    if (surum < 11) return AktarimKarari::bozuk;
    std::size_t sayi = 0;
    std::string_view sonKodlama;
    for (auto it = ilk; it != son; ++it) {
        const http::opt_token_list liste(it->value());
        if (!http::validate_list(liste)) return AktarimKarari::bozuk;
        for (const auto kodlama : liste) {
            ++sayi;
            sonKodlama = kodlama;
        }
    }
    // The parser counts a body as chunked only when "chunked" is the last coding and stands
    // once; anything else leaves the body's length unknown.
    if (sayi == 0 || !boost::beast::iequals(sonKodlama, "chunked") || !parcali)
        return AktarimKarari::bozuk;
    return sayi == 1 ? AktarimKarari::parcali : AktarimKarari::bilinmiyor;
}

}  // namespace zarv
