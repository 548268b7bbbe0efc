// The site handler over the fixture tree, with the static-file handler behind it.
#include "site/isleyici_yardimci.hpp"
#include "site/site_isleyici.hpp"

namespace zarv::test {
namespace {

// Aliases keep each table row on one or two lines.
constexpr auto GET = http::verb::get;
constexpr auto HEAD = http::verb::head;
constexpr auto POST = http::verb::post;

// The script the site handler adds to every page; as a std::string it can be joined into the
// expected bodies below, and the parts test shows it is 190 bytes long.
const std::string S(NABIZ_BETIGI);
// Exact header values and bodies; the two plain-text bodies are what the static-file handler
// writes for a missing file and for the 500 of the non-UTF-8 rows.
const std::string HTML = "text/html; charset=utf-8";
const std::string DUZ = "text/plain; charset=utf-8";
const std::string JS = "text/javascript; charset=utf-8";
const std::string BULUNAMADI = "404 page not found\n";
const std::string SUNUCU_HATASI = "500 Internal Server Error\n";

// The fixture pages with the script where it belongs, written out byte for byte.
const std::string ANA =
    "<!doctype html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Ana</title></head>\n"
    "<body><p>Ana sayfa</p>\n" +
    S + "</body>\n</html>\n";
// The stored 404.html with the script. It is the body of every page-like miss (404) and of
// /404.html itself (200), while misses that are not pages get BULUNAMADI.
const std::string YOK_SAYFASI =
    "<!doctype html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>Yok</title></head>\n"
    "<body><p>Bulunamad\xc4\xb1</p>\n" +
    S + "</body>\n</html>\n";
// Each of these pages ends in "</body>\n</html>\n", and the script lands just before that last
// "</body>".
const std::string CRM = "<!doctype html>\n<body><p>CRM</p>\n" + S + "</body>\n</html>\n";
const std::string SSS = "<!doctype html>\n<body><p>SSS</p>\n" + S + "</body>\n</html>\n";
const std::string MESAJ = "<!doctype html>\n<body><p>Mesaj</p>\n" + S + "</body>\n</html>\n";
// Two closing body tags: the script goes before the last one, after "<p>iki</p>\n", so the cut is
// at the last occurrence, not the first.
const std::string IKI_GOVDE =
    "<!doctype html>\n<body>bir</body>\n<p>iki</p>\n" + S + "</body>\n</html>\n";
// No "</body>" at all: the script is appended at the very end of the page.
const std::string KAPANISSIZ = "<!doctype html>\n<p>kapanissiz" + S;
// The last "</body>" sits inside an HTML comment and the script still goes right before it, so
// placement is a plain text search, not a parse.
const std::string YORUMLU =
    "<!doctype html>\n<body><p>x</p>\n</body>\n<!-- " + S + "</body> yorumda -->\n</html>\n";
// 17 bytes, the length the stylesheet rows expect in Content-Length.
const std::string STIL = "body{color:#123}\n";
// 31 bytes: 20 ASCII bytes up to the opening quote, eight non-ASCII bytes, then quote, semicolon
// and newline; the range rows take bytes 0-5 ("window") and 7-10 ("ZARV").
const std::string BETIK = "window.ZARV_DENEME=\"\xc3\xa7\xc4\x9f\xc4\xb1\xc5\x9f\";\n";

// Pages: no length (the connection frames them), no ranges, no validators.
const Beklenenler SAYFA = {{"Content-Type", HTML},
                           {"Cache-Control", "no-cache"},
                           {"Content-Length", YOK},
                           {"Accept-Ranges", YOK},
                           {"Content-Range", YOK}};
// Plain-text errors carry nosniff and no Cache-Control, which tells them apart from the no-cache
// HTML not-found page.
const Beklenenler DUZ_HATA = {
    {"Content-Type", DUZ}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", YOK}};
// Static files accept ranges, give their exact length and carry no Cache-Control; uzunluk must
// equal the fixture file's size, since karsilastir also checks Content-Length against the body.
Beklenenler dosya(const std::string& tur, std::size_t uzunluk) {
    return {{"Content-Type", tur},
            {"Accept-Ranges", "bytes"},
            {"Content-Length", std::to_string(uzunluk)},
            {"Cache-Control", YOK}};
}
// Redirects have no Content-Type or Cache-Control. Location is relative to the last segment, with
// the slash added and the query kept. For example, /urunler/crm with x=1 gives crm/?x=1, and
// /assets/marka/.. gives ../.
Beklenenler yonlendirme(const std::string& adres) {
    return {{"Location", adres}, {"Content-Type", YOK}, {"Cache-Control", YOK}};
}

// One row a line or two, as a table reads best.
// clang-format off
const std::vector<Satir> SATIRLAR = {
    // The start page, by either name, with or without a query.
    {"kok", GET, "/", "", {}, 200, SAYFA, ANA},
    {"kok_sorgulu", GET, "/", "a=1&b", {}, 200, SAYFA, ANA},
    {"ana_sayfa", GET, "/index.html", "", {}, 200, SAYFA, ANA},
    {"ana_sayfa_sorgulu", GET, "/index.html", "x=%2F", {}, 200, SAYFA, ANA},
    // App directories and their pages.
    {"uygulama_dizini", GET, "/urunler/crm/", "", {}, 200, SAYFA, CRM},
    {"uygulama_sayfasi", GET, "/urunler/crm/index.html", "", {}, 200, SAYFA, CRM},
    {"uygulama_alt_sayfasi", GET, "/urunler/crm/sss.html", "", {}, 200, SAYFA, SSS},
    {"baska_uygulama", GET, "/urunler/mesaj/", "q", {}, 200, SAYFA, MESAJ},
    {"uygulama_yonlendirmesi", GET, "/urunler/crm", "", {}, 301, yonlendirme("crm/"), ""},
    {"uygulama_yonlendirmesi_sorgulu", GET, "/urunler/crm", "x=1", {}, 301,
     yonlendirme("crm/?x=1"), ""},
    {"assets_yonlendirmesi", GET, "/assets", "", {}, 301, yonlendirme("assets/"), ""},
    {"urunler_yonlendirmesi", GET, "/urunler", "", {}, 301, yonlendirme("urunler/"), ""},
    // Directories without index.html, missing pages: the not-found page.
    {"assets_dizini", GET, "/assets/", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"urunler_dizini", GET, "/urunler/", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"eksik_uygulama_sayfasi", GET, "/urunler/crm/yok.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"eksik_sayfa", GET, "/yok.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"dizin_adinda_eksik_sayfa", GET, "/assets.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"bulunamadi_sayfasi", GET, "/404.html", "", {}, 200, SAYFA, YOK_SAYFASI},
    {"nabiz_dizini", GET, "/__nabiz/", "", {}, 404, SAYFA, YOK_SAYFASI},
    // Suffixes and names are case-sensitive.
    {"buyuk_harf_uzanti", GET, "/INDEX.HTML", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"karisik_harf_uzanti", GET, "/index.Html", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"buyuk_harf_ad", GET, "/Index.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"buyuk_harf_betik", GET, "/assets/betik.JS", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"nabiz_buyuk_harf", GET, "/__NABIZ", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"nabiz_yolu", GET, "/__nabiz", "", {}, 404, DUZ_HATA, BULUNAMADI},
    // Decoded dots and repeated '/' never lead out of the tree.
    {"noktali_sayfa", GET, "/assets/../index.html", "", {}, 200, SAYFA, ANA},
    {"kokun_ustu_sayfa", GET, "/../../index.html", "", {}, 200, SAYFA, ANA},
    {"kokun_ustu_404", GET, "/urunler/../../../404.html", "", {}, 200, SAYFA, YOK_SAYFASI},
    {"kokun_ustu_eksik", GET, "/../../etc/passwd", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"kokun_ustu_eksik_sayfa", GET, "/../../etc/passwd.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"noktali_dizin", GET, "/urunler/crm/./../crm/", "", {}, 200, SAYFA, CRM},
    {"noktali_dosya", GET, "/assets/./marka/../style.css", "", {}, 200,
     dosya("text/css; charset=utf-8", 17), STIL},
    {"cift_bolu", GET, "//urunler//crm//", "", {}, 200, SAYFA, CRM},
    {"iki_nokta_dizin", GET, "/assets/marka/..", "", {}, 301, yonlendirme("../"), ""},
    // Bytes that are not UTF-8.
    {"gecersiz_sayfa", GET, "/\xff.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"gecersiz_dizin_sayfasi", GET, "/urunler/\xc0\xaf/", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"gecersiz_dosya", GET, "/\xff.css", "", {}, 500, DUZ_HATA, SUNUCU_HATASI},
    {"gecersiz_betik", GET, "/assets/\xed\xa0\x80.js", "", {}, 500, DUZ_HATA, SUNUCU_HATASI},
    {"gecersiz_eksik_dizinde", GET, "/yok/\xff", "", {}, 500, DUZ_HATA, SUNUCU_HATASI},
    {"dosya_altinda_gecersiz", GET, "/index.html/\xff", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"dosya_altinda_derin_gecersiz", GET, "/assets/style.css/\xff/x.png", "", {}, 404, DUZ_HATA,
     BULUNAMADI},
    // Where the script goes.
    {"iki_govde", GET, "/iki-govde.html", "", {}, 200, SAYFA, IKI_GOVDE},
    {"kapanissiz", GET, "/kapanissiz.html", "", {}, 200, SAYFA, KAPANISSIZ},
    {"yorumlu", GET, "/yorumlu.html", "", {}, 200, SAYFA, YORUMLU},
    // Method and request headers do not change a page.
    {"post_sayfa", POST, "/", "", {}, 200, SAYFA, ANA},
    {"put_sayfa", http::verb::put, "/index.html", "", {}, 200, SAYFA, ANA},
    {"delete_eksik_sayfa", http::verb::delete_, "/yok.html", "", {}, 404, SAYFA, YOK_SAYFASI},
    {"head_sayfa", HEAD, "/", "", {}, 200, SAYFA, ANA},
    {"aralikli_sayfa", GET, "/index.html", "", {{"Range", "bytes=0-4"}}, 200, SAYFA, ANA},
    {"kosullu_sayfa", GET, "/", "", {{"If-None-Match", "*"}}, 200, SAYFA, ANA},
    {"kosullu_sayfa_etiket", GET, "/", "", {{"If-Match", "\"x\""}}, 200, SAYFA, ANA},
    // Scripts: their type, then the static-file handler.
    {"betik", GET, "/assets/betik.js", "", {}, 200, dosya(JS, 31), BETIK},
    {"head_betik", HEAD, "/assets/betik.js", "", {}, 200, dosya(JS, 31), BETIK},
    {"post_betik", POST, "/assets/betik.js", "", {}, 200, dosya(JS, 31), BETIK},
    {"eksik_betik", GET, "/assets/yok.js", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"kokte_eksik_betik", GET, "/betik.js", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"betik_araligi", GET, "/assets/betik.js", "", {{"Range", "bytes=0-5"}}, 206,
     {{"Content-Type", JS}, {"Content-Range", "bytes 0-5/31"}, {"Content-Length", "6"}},
     "window"},
    {"betik_coklu_aralik", GET, "/assets/betik.js", "", {{"Range", "bytes=0-5,7-10"}}, 206,
     {{"Content-Type", "multipart/byteranges; boundary={B}"}},
     "--{B}\r\nContent-Range: bytes 0-5/31\r\nContent-Type: " + JS + "\r\n\r\nwindow"
     "\r\n--{B}\r\nContent-Range: bytes 7-10/31\r\nContent-Type: " + JS + "\r\n\r\nZARV"
     "\r\n--{B}--\r\n"},
    {"betik_kosullu", GET, "/assets/betik.js", "", {{"If-None-Match", "*"}}, 304,
     {{"Content-Type", YOK}, {"Content-Length", YOK}}, ""},
    // Other files by extension.
    {"stil", GET, "/assets/style.css", "", {}, 200, dosya("text/css; charset=utf-8", 17), STIL},
    {"head_stil", HEAD, "/assets/style.css", "", {}, 200, dosya("text/css; charset=utf-8", 17),
     STIL},
    {"svg", GET, "/assets/marka/logo.svg", "", {}, 200, dosya("image/svg+xml", 63),
     agacDosyasi("assets/marka/logo.svg")},
    {"png", GET, "/assets/marka/logo@2x.png", "", {}, 200, dosya("image/png", 98),
     agacDosyasi("assets/marka/logo@2x.png")},
    {"eksik_resim", GET, "/assets/marka/yok.png", "", {}, 404, DUZ_HATA, BULUNAMADI},
};
// clang-format on

class SiteIsleyiciTesti : public ::testing::TestWithParam<Satir> {
  protected:
    // Members initialize in declaration order, so the tree exists before the two handlers built
    // from it; each row gets a freshly opened tree.
    SiteAgaci agac = siteAgaci();
    DosyaIsleyici dosyalar{agac};
    SiteIsleyici site{agac, dosyalar};
};

// One test per row: calistir sends the row's method, path, query and headers, and karsilastir
// checks the status, the listed headers and the exact body, plus no validators and a matching
// Content-Length.
TEST_P(SiteIsleyiciTesti, Cevap) { karsilastir(calistir(site, GetParam()), GetParam()); }

// satirAdi names each instance after the row's ad, so names must be unique and made only of
// letters, digits and '_'.
INSTANTIATE_TEST_SUITE_P(Tablo, SiteIsleyiciTesti, ::testing::ValuesIn(SATIRLAR), satirAdi);

// The body is the stored page cut around the script: three pieces, no copy.
TEST(SiteIsleyiciParcaTesti, SayfaKopyalanmaz) {
    // Built by hand so the body's parts can be inspected directly instead of the flattened bytes.
    const SiteAgaci agac = siteAgaci();
    const DosyaIsleyici dosyalar(agac);
    const SiteIsleyici site(agac, dosyalar);
    std::string_view sayfa;
    // A view of the stored page; yer is where its last "</body>" starts, the point the handler
    // cuts at.
    ASSERT_EQ(agac.dosyaGorunumu("index.html", sayfa), AgacHatasi::yok);
    const std::size_t yer = sayfa.rfind("</body>");

    // The row's name and expected headers go unused here; only the body's parts are examined.
    const Cevap c = calistir(site, {"", GET, "/", "", {}, 200, {}, ""});
    const auto& p = c.body().parcalar;
    ASSERT_EQ(p.size(), 3u);
    // Pointer equality shows the outer parts point into the stored page and the middle one at
    // NABIZ_BETIGI itself, so nothing was copied; the empty sahip means the body owns no bytes.
    EXPECT_EQ(p[0].veri, sayfa.data());
    EXPECT_EQ(p[0].uzunluk, yer);
    EXPECT_EQ(p[1].veri, NABIZ_BETIGI.data());
    EXPECT_EQ(p[1].uzunluk, 190u);
    EXPECT_EQ(p[2].veri, sayfa.data() + yer);
    EXPECT_TRUE(c.body().sahip.empty());
}

// Without the tree's `site` directory: no page at all, and no 404.html to stand in.
TEST(SiteIsleyiciParcaTesti, BulunamadiSayfasiYok) {
    // siteAgaci ignores the failed open of the missing root, so the handlers run over a tree that
    // holds nothing.
    const SiteAgaci agac = siteAgaci("yok");
    const DosyaIsleyici dosyalar(agac);
    const SiteIsleyici site(agac, dosyalar);
    // Page requests still get the HTML 404 headers, but the body is the script alone since no
    // 404.html exists to wrap it; file requests get the plain 404.
    const std::vector<Satir> satirlar = {
        {"", GET, "/", "", {}, 404, SAYFA, S},
        {"", GET, "/404.html", "", {}, 404, SAYFA, S},
        {"", GET, "/assets/style.css", "", {}, 404, DUZ_HATA, BULUNAMADI},
        {"", GET, "/assets/betik.js", "", {}, 404, DUZ_HATA, BULUNAMADI},
    };
    for (const Satir& s : satirlar) {
        // These rows are unnamed, so the path labels any failure.
        SCOPED_TRACE(s.yol);
        karsilastir(calistir(site, s), s);
    }
}

// Fails first when the tests run from a directory without the fixture. The 125 bytes are ANA
// without the script: 86 bytes of doctype and head lines, 23 of the body paragraph, and 16 of
// closing tags.
TEST(SiteIsleyiciParcaTesti, FiksturAgaciAcilir) {
    SiteAgaci agac;
    EXPECT_EQ(SiteAgaci::ac("site", agac), AgacHatasi::yok);
    EXPECT_EQ(agacDosyasi("index.html").size(), 125u);
}

}  // namespace
}  // namespace zarv::test
