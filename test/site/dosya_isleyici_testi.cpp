// The static-file handler on its own, over the fixture tree.
#include "site/dosya_isleyici.hpp"
#include "site/isleyici_yardimci.hpp"

namespace zarv::test {
namespace {

// Shorthands for the request methods used in the rows.
constexpr auto GET = http::verb::get;
constexpr auto HEAD = http::verb::head;
constexpr auto POST = http::verb::post;

// DUZ is the type of .txt files and of the error bodies. JS is the type some rows supply in their
// last field.
const std::string DUZ = "text/plain; charset=utf-8";
const std::string CSS = "text/css; charset=utf-8";
const std::string JS = "text/javascript; charset=utf-8";
// This is 36 bytes, which every range row below is measured against; for example, bytes=-3 is
// 33-35.
const std::string ALFABE = "abcdefghijklmnopqrstuvwxyz0123456789";  // ornekler/alfabe.txt
const std::string STIL = "body{color:#123}\n";                      // assets/style.css
// Bodies of the plain-text error answers for 404, 500 and 416.
const std::string BULUNAMADI = "404 page not found\n";
const std::string SUNUCU_HATASI = "500 Internal Server Error\n";
const std::string KARSILANAMAZ = "416 Requested Range Not Satisfiable\n";

// Headers of a whole-file answer. uzunluk is the file's byte count, for example 17 for STIL and 36
// for ALFABE.
Beklenenler butun(const std::string& tur, std::size_t uzunluk) {
    return {{"Content-Type", tur},
            {"Accept-Ranges", "bytes"},
            {"Content-Length", std::to_string(uzunluk)},
            {"Content-Range", YOK},
            {"Cache-Control", YOK}};
}
// Headers of a single-range 206. aralik is the full Content-Range value and uzunluk the slice
// length; for example, bytes=10-12 gives "bytes 10-12/36" and 3.
Beklenenler parcali(const std::string& tur, const std::string& aralik, std::size_t uzunluk) {
    return {{"Content-Type", tur},
            {"Accept-Ranges", "bytes"},
            {"Content-Range", aralik},
            {"Content-Length", std::to_string(uzunluk)}};
}
// The length is checked against the body for every row; one row counts it by hand as well.
Beklenenler coklu(const char* uzunluk = HERHANGI) {
    // The coklu row's 262 follows from a 30-character boundary. Each part is a 34-byte delimiter
    // line, a Content-Range line, a 41-byte Content-Type line, a blank line and the data, 111
    // bytes for both 0-4 and 10-12. That adds 2 between the parts and 38 for the closing.
    return {{"Content-Type", "multipart/byteranges; boundary={B}"},
            {"Accept-Ranges", "bytes"},
            {"Content-Range", YOK},
            {"Content-Length", uzunluk}};
}
// Error answers are plain text marked nosniff, and they do not offer ranges.
const Beklenenler DUZ_HATA = {
    {"Content-Type", DUZ}, {"X-Content-Type-Options", "nosniff"}, {"Accept-Ranges", YOK}};
// Used by the 304 and 412 rows, whose bodies are empty.
const Beklenenler ICERIKSIZ = {{"Content-Type", YOK}, {"Content-Length", YOK}};
// Redirects carry a relative Location, such as assets/ for /assets, and no Content-Type.
Beklenenler yonlendirme(const std::string& adres) {
    return {{"Location", adres}, {"Content-Type", YOK}};
}

// One expected multipart part, head and data, without the CRLF that separates it from the next
// part.
std::string parca(const std::string& aralik, const std::string& tur, const std::string& veri) {
    return "--{B}\r\nContent-Range: bytes " + aralik + "\r\nContent-Type: " + tur + "\r\n\r\n" +
           veri;
}
// Goes between two parts: the CRLF that ends a part's data before the next delimiter line.
const std::string AYRAC = "\r\n";
// The closing delimiter, which also begins with the CRLF ending the last part's data.
const std::string KAPANIS = "\r\n--{B}--\r\n";

// Request headers with a single Range line.
Basliklar aralik(const std::string& deger) { return {{"Range", deger}}; }

const std::string ALFABE_YOL = "/ornekler/alfabe.txt";
// The expected body of the coklu row: bytes 0-4 are abcde and bytes 10-12 are klm.
const std::string COKLU_0_4_10_12 =
    parca("0-4/36", DUZ, "abcde") + AYRAC + parca("10-12/36", DUZ, "klm") + KAPANIS;

// One row a line or two, as a table reads best.
// clang-format off
const std::vector<Satir> SATIRLAR = {
    // Types by extension, or the one set before.
    {"stil", GET, "/assets/style.css", "", {}, 200, butun(CSS, 17), STIL},
    {"svg", GET, "/assets/marka/logo.svg", "", {}, 200, butun("image/svg+xml", 63),
     agacDosyasi("assets/marka/logo.svg")},
    {"png", GET, "/assets/marka/logo@2x.png", "", {}, 200, butun("image/png", 98),
     agacDosyasi("assets/marka/logo@2x.png")},
    {"metin", GET, ALFABE_YOL, "", {}, 200, butun(DUZ, 36), ALFABE},
    {"bilinmeyen_uzanti", GET, "/ornekler/ham.bin", "", {}, 200,
     butun("application/octet-stream", 13), std::string("ham\0\1\2\xfe\xff veri", 13)},
    {"sayfa_betiksiz", GET, "/index.html", "", {}, 200, butun("text/html; charset=utf-8", 125),
     agacDosyasi("index.html")},
    {"hazir_tur_kalir", GET, "/assets/style.css", "", {}, 200, butun(JS, 17), STIL,
     {{"Content-Type", JS}}},
    {"hazir_tur_404_olur", GET, "/assets/yok.js", "", {}, 404, DUZ_HATA, BULUNAMADI,
     {{"Content-Type", JS}}},
    {"bos_dosya", GET, "/ornekler/bos.txt", "", {}, 200, butun(DUZ, 0), ""},
    // Directories: a redirect to the name with '/', never a listing.
    {"dizin", GET, "/assets", "", {}, 301, yonlendirme("assets/"), ""},
    {"alt_dizin", GET, "/urunler/crm", "", {}, 301, yonlendirme("crm/"), ""},
    {"dizin_sorgulu", GET, "/assets", "a=1&b=%20", {}, 301, yonlendirme("assets/?a=1&b=%20"),
     ""},
    {"dizin_nokta", GET, "/assets/.", "", {}, 301, yonlendirme("./"), ""},
    {"dizin_iki_nokta", GET, "/assets/marka/..", "", {}, 301, yonlendirme("../"), ""},
    {"dizin_hazir_tur_silinir", GET, "/assets", "", {}, 301, yonlendirme("assets/"), "",
     {{"Content-Type", JS}}},
    {"dizin_kosullu", GET, "/assets", "", {{"If-None-Match", "*"}}, 301,
     yonlendirme("assets/"), ""},
    {"kok_listelenmez", GET, "/", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"dizin_listelenmez", GET, "/assets/", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"dosya_bolu_ile", GET, "/assets/style.css/", "", {}, 404, DUZ_HATA, BULUNAMADI},
    // Missing and invalid names.
    {"eksik", GET, "/yok.css", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"eksik_kosullu", GET, "/yok.css", "", {{"If-None-Match", "*"}}, 404, DUZ_HATA, BULUNAMADI},
    {"gecersiz_ad", GET, "/\xff", "", {}, 500, DUZ_HATA, SUNUCU_HATASI},
    {"dizinde_gecersiz_ad", GET, "/assets/\xff.css", "", {}, 500, DUZ_HATA, SUNUCU_HATASI},
    {"eksik_dizinde_gecersiz_ad", GET, "/assets/yok/\xff", "", {}, 500, DUZ_HATA,
     SUNUCU_HATASI},
    {"dosya_altinda_gecersiz_ad", GET, "/index.html/\xff", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"dosya_altinda_derin_gecersiz_ad", GET, "/assets/marka/logo.svg/a/\xff", "", {}, 404,
     DUZ_HATA, BULUNAMADI},
    {"kokun_ustu", GET, "/../../etc/passwd", "", {}, 404, DUZ_HATA, BULUNAMADI},
    {"kokun_ustunden_geri", GET, "/assets/../../../ornekler/alfabe.txt", "", {}, 200,
     butun(DUZ, 36), ALFABE},
    // One range.
    {"aralik_bas", GET, ALFABE_YOL, "", aralik("bytes=0-4"), 206, parcali(DUZ, "bytes 0-4/36", 5),
     "abcde"},
    {"aralik_orta", GET, ALFABE_YOL, "", aralik("bytes=10-12"), 206,
     parcali(DUZ, "bytes 10-12/36", 3), "klm"},
    {"aralik_son_ek", GET, ALFABE_YOL, "", aralik("bytes=-3"), 206,
     parcali(DUZ, "bytes 33-35/36", 3), "789"},
    {"aralik_acik_uc", GET, ALFABE_YOL, "", aralik("bytes=30-"), 206,
     parcali(DUZ, "bytes 30-35/36", 6), "456789"},
    {"aralik_kirpilir", GET, ALFABE_YOL, "", aralik("bytes=34-100"), 206,
     parcali(DUZ, "bytes 34-35/36", 2), "89"},
    {"aralik_dev_son", GET, ALFABE_YOL, "", aralik("bytes=20-99999999999999999999999"), 206,
     parcali(DUZ, "bytes 20-35/36", 16), "uvwxyz0123456789"},
    {"aralik_son_bayt", GET, ALFABE_YOL, "", aralik("bytes=35-35"), 206,
     parcali(DUZ, "bytes 35-35/36", 1), "9"},
    {"aralik_butun_son_ek", GET, ALFABE_YOL, "", aralik("bytes=-100"), 206,
     parcali(DUZ, "bytes 0-35/36", 36), ALFABE},
    {"aralik_birim_harfleri", GET, ALFABE_YOL, "", aralik("BYTES=0-4"), 206,
     parcali(DUZ, "bytes 0-4/36", 5), "abcde"},
    {"aralik_karsilanamayan_atlanir", GET, ALFABE_YOL, "", aralik("bytes=36-,0-4,-0"), 206,
     parcali(DUZ, "bytes 0-4/36", 5), "abcde"},
    {"aralik_hazir_tur", GET, ALFABE_YOL, "", aralik("bytes=0-4"), 206,
     parcali(JS, "bytes 0-4/36", 5), "abcde", {{"Content-Type", JS}}},
    {"aralik_post", POST, ALFABE_YOL, "", aralik("bytes=0-4"), 206,
     parcali(DUZ, "bytes 0-4/36", 5), "abcde"},
    // Several ranges.
    {"coklu", GET, ALFABE_YOL, "", aralik("bytes=0-4,10-12"), 206,
     coklu("262"), COKLU_0_4_10_12},
    {"coklu_ortusen", GET, ALFABE_YOL, "", aralik("bytes=0-3,2-5"), 206, coklu(),
     parca("0-3/36", DUZ, "abcd") + AYRAC + parca("2-5/36", DUZ, "cdef") + KAPANIS},
    {"coklu_sirasi_korunur", GET, ALFABE_YOL, "", aralik("bytes=-1, ,0-0"), 206, coklu(),
     parca("35-35/36", DUZ, "9") + AYRAC + parca("0-0/36", DUZ, "a") + KAPANIS},
    {"coklu_hazir_tur", GET, ALFABE_YOL, "", aralik("bytes=0-0,2-2"), 206, coklu(),
     parca("0-0/36", JS, "a") + AYRAC + parca("2-2/36", JS, "c") + KAPANIS,
     {{"Content-Type", JS}}},
    // Nothing satisfiable.
    {"karsilanamaz", GET, ALFABE_YOL, "", aralik("bytes=36-"), 416,
     {{"Content-Range", "bytes */36"}, {"Content-Type", DUZ}, {"Accept-Ranges", YOK}},
     KARSILANAMAZ},
    {"karsilanamaz_coklu", GET, ALFABE_YOL, "", aralik("bytes=36-40,100-,-0"), 416,
     {{"Content-Range", "bytes */36"}, {"Content-Type", DUZ}}, KARSILANAMAZ},
    {"karsilanamaz_hazir_tur", GET, ALFABE_YOL, "", aralik("bytes=40-"), 416,
     {{"Content-Range", "bytes */36"}, {"Content-Type", DUZ}}, KARSILANAMAZ,
     {{"Content-Type", JS}}},
    // Ignored ranges: the whole file with 200.
    {"bozuk_ters", GET, ALFABE_YOL, "", aralik("bytes=5-4"), 200, butun(DUZ, 36), ALFABE},
    {"bozuk_harf", GET, ALFABE_YOL, "", aralik("bytes=a-"), 200, butun(DUZ, 36), ALFABE},
    {"bozuk_bos", GET, ALFABE_YOL, "", aralik("bytes="), 200, butun(DUZ, 36), ALFABE},
    {"bozuk_esitsiz", GET, ALFABE_YOL, "", aralik("bytes 0-4"), 200, butun(DUZ, 36), ALFABE},
    {"bozuk_bir_oge", GET, ALFABE_YOL, "", aralik("bytes=0-4,x"), 200, butun(DUZ, 36), ALFABE},
    {"baska_birim", GET, ALFABE_YOL, "", aralik("items=0-4"), 200, butun(DUZ, 36), ALFABE},
    {"iki_range_satiri", GET, ALFABE_YOL, "", {{"Range", "bytes=0-4"}, {"Range", "bytes=5-6"}},
     200, butun(DUZ, 36), ALFABE},
    {"toplam_fazla", GET, ALFABE_YOL, "", aralik("bytes=0-35,0-35"), 200, butun(DUZ, 36),
     ALFABE},
    {"toplam_fazla_ortusen", GET, ALFABE_YOL, "", aralik("bytes=0-20,10-30"), 200,
     butun(DUZ, 36), ALFABE},
    {"binlerce_ayni_aralik", GET, ALFABE_YOL, "", aralik(tekBaytlar(5000, true)), 200,
     butun(DUZ, 36), ALFABE},
    {"en_coktan_fazla_aralik", GET, ALFABE_YOL, "", aralik(tekBaytlar(EN_COK_ARALIK + 1)), 200,
     butun(DUZ, 36), ALFABE},
    {"bos_dosyada_aralik", GET, "/ornekler/bos.txt", "", aralik("bytes=0-4"), 200, butun(DUZ, 0),
     ""},
    {"bos_dosyada_son_ek", GET, "/ornekler/bos.txt", "", aralik("bytes=-1"), 200, butun(DUZ, 0),
     ""},
    {"if_range_etiket", GET, ALFABE_YOL, "", {{"Range", "bytes=0-4"}, {"If-Range", "\"x\""}}, 200,
     butun(DUZ, 36), ALFABE},
    {"if_range_tarih", GET, ALFABE_YOL, "",
     {{"Range", "bytes=0-4"}, {"If-Range", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200,
     butun(DUZ, 36), ALFABE},
    // Conditions.
    {"if_match_yildiz", GET, ALFABE_YOL, "", {{"If-Match", "*"}}, 200, butun(DUZ, 36), ALFABE},
    {"if_match_yildiz_aralik", GET, ALFABE_YOL, "", {{"If-Match", "*"}, {"Range", "bytes=0-4"}},
     206, parcali(DUZ, "bytes 0-4/36", 5), "abcde"},
    {"if_match_etiket", GET, ALFABE_YOL, "", {{"If-Match", "\"abc\""}}, 412, ICERIKSIZ, ""},
    {"if_match_zayif", GET, ALFABE_YOL, "", {{"If-Match", "W/\"abc\""}}, 412, ICERIKSIZ, ""},
    {"if_match_bozuk", HEAD, ALFABE_YOL, "", {{"If-Match", "abc"}}, 412, ICERIKSIZ, ""},
    {"if_match_etiket_aralik", GET, ALFABE_YOL, "",
     {{"If-Match", "\"abc\""}, {"Range", "bytes=0-4"}}, 412, ICERIKSIZ, ""},
    {"if_none_match_yildiz", GET, ALFABE_YOL, "", {{"If-None-Match", "*"}}, 304, ICERIKSIZ, ""},
    {"if_none_match_yildiz_head", HEAD, ALFABE_YOL, "", {{"If-None-Match", "*"}}, 304, ICERIKSIZ,
     ""},
    {"if_none_match_yildiz_post", POST, ALFABE_YOL, "", {{"If-None-Match", "*"}}, 412, ICERIKSIZ,
     ""},
    {"if_none_match_yildiz_put", http::verb::put, ALFABE_YOL, "", {{"If-None-Match", "*"}}, 412,
     ICERIKSIZ, ""},
    {"if_none_match_yildiz_hazir_tur", GET, ALFABE_YOL, "", {{"If-None-Match", "*"}}, 304,
     ICERIKSIZ, "", {{"Content-Type", JS}}},
    {"if_none_match_yildiz_aralik", GET, ALFABE_YOL, "",
     {{"If-None-Match", "*"}, {"Range", "bytes=0-4"}}, 304, ICERIKSIZ, ""},
    {"if_none_match_etiket", GET, ALFABE_YOL, "", {{"If-None-Match", "\"abc\""}}, 200,
     butun(DUZ, 36), ALFABE},
    {"if_none_match_liste", GET, ALFABE_YOL, "", {{"If-None-Match", "\"a\", W/\"b\""}}, 200,
     butun(DUZ, 36), ALFABE},
    {"if_match_once", GET, ALFABE_YOL, "", {{"If-Match", "\"abc\""}, {"If-None-Match", "*"}},
     412, ICERIKSIZ, ""},
    {"if_modified_since", GET, ALFABE_YOL, "",
     {{"If-Modified-Since", "Fri, 31 Dec 9999 23:59:59 GMT"}}, 200, butun(DUZ, 36), ALFABE},
    {"if_unmodified_since", GET, ALFABE_YOL, "",
     {{"If-Unmodified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200, butun(DUZ, 36), ALFABE},
    // Any method is answered like GET; HEAD too gets the whole body, which the connection drops.
    {"head", HEAD, ALFABE_YOL, "", {}, 200, butun(DUZ, 36), ALFABE},
    {"post", POST, ALFABE_YOL, "", {}, 200, butun(DUZ, 36), ALFABE},
    {"put", http::verb::put, ALFABE_YOL, "", {}, 200, butun(DUZ, 36), ALFABE},
    {"delete", http::verb::delete_, ALFABE_YOL, "", {}, 200, butun(DUZ, 36), ALFABE},
    {"options", http::verb::options, ALFABE_YOL, "", {}, 200, butun(DUZ, 36), ALFABE},
};
// clang-format on

class DosyaIsleyiciTesti : public ::testing::TestWithParam<Satir> {
  protected:
    // Members are initialized in declaration order, so agac exists before dosyalar is built from
    // it. Each test gets its own pair.
    SiteAgaci agac = siteAgaci();
    DosyaIsleyici dosyalar{agac};
};

// A directory without its slash gets a 301 to its last segment plus a slash, keeping the query
// (assets/?a=1&b=%20). An invalid name is 500 unless a file sits above it, in which case it is
// 404. Dot segments never climb above the root, so /assets/../../../ornekler/alfabe.txt serves the
// root's alfabe.txt. If-Match with a tag gives 412, and If-None-Match * gives 304 for GET and HEAD
// but 412 for POST and PUT.
TEST_P(DosyaIsleyiciTesti, Cevap) { karsilastir(calistir(dosyalar, GetParam()), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Tablo, DosyaIsleyiciTesti, ::testing::ValuesIn(SATIRLAR), satirAdi);

// Pieces of a file answer point into the read-only data; only multipart heads are copies.
TEST(DosyaIsleyiciParcaTesti, VeriKopyalanmaz) {
    const SiteAgaci agac = siteAgaci();
    const DosyaIsleyici dosyalar(agac);
    std::string_view veri;
    // dosyaGorunumu gives the view into the tree's own copy of the file, the address every answer
    // below must point into.
    ASSERT_EQ(agac.dosyaGorunumu("ornekler/alfabe.txt", veri), AgacHatasi::yok);

    // A whole-file answer is one piece at that same address, and the body owns no bytes. The Satir
    // expectations here are left empty; only the pieces are checked.
    Cevap butunCevap = calistir(dosyalar, {"", GET, ALFABE_YOL, "", {}, 200, {}, ""});
    ASSERT_EQ(butunCevap.body().parcalar.size(), 1u);
    EXPECT_EQ(butunCevap.body().parcalar[0].veri, veri.data());
    EXPECT_TRUE(butunCevap.body().sahip.empty());

    // One range, bytes 7-9, is one piece starting 7 bytes into the data.
    Cevap tek = calistir(dosyalar, {"", GET, ALFABE_YOL, "", aralik("bytes=7-9"), 206, {}, ""});
    ASSERT_EQ(tek.body().parcalar.size(), 1u);
    EXPECT_EQ(tek.body().parcalar[0].veri, veri.data() + 7);

    // bytes=1-2,30- gives five pieces: head, data at offset 1, head, data at offset 30, closing.
    // The three without veri are the body's own heads.
    Cevap cok = calistir(dosyalar, {"", GET, ALFABE_YOL, "", aralik("bytes=1-2,30-"), 206, {}, ""});
    const auto& p = cok.body().parcalar;
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[1].veri, veri.data() + 1);
    EXPECT_EQ(p[3].veri, veri.data() + 30);
    EXPECT_EQ(p[0].veri, nullptr);
    EXPECT_EQ(p[2].veri, nullptr);
    EXPECT_EQ(p[4].veri, nullptr);
}

// Up to the bound every range gets its part; the boundary is the process's own.
TEST(DosyaIsleyiciParcaTesti, EnCokAralikVeSinir) {
    // Exactly EN_COK_ARALIK one-byte ranges, the most that still get a 206.
    const SiteAgaci agac = siteAgaci();
    const DosyaIsleyici dosyalar(agac);
    const Cevap c = calistir(
        dosyalar, {"", GET, ALFABE_YOL, "", aralik(tekBaytlar(EN_COK_ARALIK)), 206, {}, ""});
    ASSERT_EQ(c.result_int(), 206u);
    const std::string govde = govdeMetni(c);
    std::size_t parcaSayisi = 0;
    // Each part head has one Content-Range line, so counting them counts the parts.
    for (std::size_t i = govde.find("Content-Range: "); i != std::string::npos;
         i = govde.find("Content-Range: ", i + 1))
        ++parcaSayisi;
    EXPECT_EQ(parcaSayisi, EN_COK_ARALIK);
    // The boundary in Content-Type is the process-wide one from cokluParcaSiniri.
    EXPECT_EQ(c[http::field::content_type],
              "multipart/byteranges; boundary=" + std::string(cokluParcaSiniri()));
    // Byte 31 is '5', since a to z are bytes 0 to 25 and the digits start at 26. The body also
    // ends with that byte just before the closing, so it is the last part.
    EXPECT_NE(govde.find("bytes 31-31/36\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n5"),
              std::string::npos);
    EXPECT_TRUE(govde.ends_with("5\r\n--" + std::string(cokluParcaSiniri()) + "--\r\n"));
}

// The tree rooted at a directory it lacks: everything is missing.
TEST(DosyaIsleyiciParcaTesti, KoksuzAgac) {
    // siteAgaci("yok") roots the tree at a missing directory. Every path, including the root and
    // /assets, is then 404 rather than a listing or a redirect.
    const SiteAgaci agac = siteAgaci("yok");
    const DosyaIsleyici dosyalar(agac);
    for (const char* yol : {"/", "/index.html", "/assets", "/assets/style.css"}) {
        const Satir s{"", GET, yol, "", {}, 404, DUZ_HATA, BULUNAMADI};
        SCOPED_TRACE(yol);
        karsilastir(calistir(dosyalar, s), s);
    }
}

}  // namespace
}  // namespace zarv::test
