// Framing decisions of HTTP/1.1 (RFC 9112) that the parser leaves to the server, as pure
// functions over the bytes and fields it has already seen.
#pragma once

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/status.hpp>
#include <cstddef>
#include <string_view>

namespace zarv {

namespace http = boost::beast::http;

// Empty lines before a request line are skipped (RFC 9112 section 2.2): the number of CR and
// LF bytes at the start of `veri`.
std::size_t bosSatirUzunlugu(std::string_view veri);

// What the version of a request line means when the parser refused it. Any HTTP/1.x is served
// as HTTP/1.1, another major version is not supported (RFC 9110 sections 2.5 and 15.6.6),
// and anything else is a malformed line.
enum class SurumKarari {
    eksik,           // the line hasn't ended yet
    bozuk,           // 400
    desteklenmiyor,  // 505
    birBir,          // served as 1.1: the minor digit at `kucukRakam` is to be read as '1'
};
struct SurumIncelemesi {
    SurumKarari karar = SurumKarari::bozuk;
    std::size_t kucukRakam = 0;  // offset in the head
};
SurumIncelemesi surumIncele(std::string_view bas);

// The status for a head that grew past `sinir` bytes: a request line that doesn't end within
// the limit is a target too long (414, RFC 9112 section 3), unless it is no request line at
// all (400); past a complete request line the header fields are too large (431).
http::status basSiniriDurumu(std::string_view bas, std::size_t sinir);

// How a request's body is framed once Transfer-Encoding is taken into account (RFC 9112
// sections 6.1 and 6.3). `parcali` is the parser's own finding that the body is chunked.
enum class AktarimKarari {
    kodlamasiz,  // no Transfer-Encoding: Content-Length (or nothing) frames the body
    parcali,     // chunked, and nothing else
    bozuk,       // 400 and close: the final coding is not chunked, the list is malformed, or
                 // an HTTP/1.0 message carries the field at all
    bilinmiyor,  // 501 and close: a coding the server does not implement before the chunked
};
AktarimKarari aktarimIncele(const http::fields& alanlar, unsigned surum, bool parcali);

}  // namespace zarv
