/*
 * Maps a file name to a content type by scanning a fixed extension table in order, comparing
 * without regard to ASCII case. A name whose last element has no dot, or whose extension is not in
 * the table, gets the default type.
 */
#include "site/icerik_turu.hpp"

#include <boost/beast/core/string.hpp>

namespace zarv {

namespace {

struct Tur {
    std::string_view uzanti;
    std::string_view tur;
};

// What the site holds first; the rest are common web types a future page might add.
constexpr Tur TURLER[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".htm", "text/html; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".xml", "text/xml; charset=utf-8"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".pdf", "application/pdf"},
    {".wasm", "application/wasm"},
    {".webmanifest", "application/manifest+json"},
};

}  // namespace

std::string_view icerikTuru(std::string_view ad) {
    const std::size_t bolu = ad.rfind('/');
    if (bolu != std::string_view::npos) ad.remove_prefix(bolu + 1);
    // Only the last element is searched, so for "a.d/x" the dot in the directory is cut away with
    // the prefix and "x" has no extension.
    const std::size_t nokta = ad.rfind('.');
    if (nokta == std::string_view::npos) return VARSAYILAN_TUR;
    // The extension keeps its dot: "page.HTML" gives ".HTML", which iequals matches to ".html". A
    // name ending in '.' gives ".", which matches no entry.
    const std::string_view uzanti = ad.substr(nokta);
    for (const Tur& t : TURLER)
        if (boost::beast::iequals(uzanti, t.uzanti)) return t.tur;
    return VARSAYILAN_TUR;
}

}  // namespace zarv
