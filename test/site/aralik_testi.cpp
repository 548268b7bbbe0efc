// Range header decisions and the multipart/byteranges layout.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "site/aralik.hpp"
#include "site/isleyici_yardimci.hpp"

namespace zarv {

// Defined in zarv, the namespace of Aralik, so gtest finds it by argument-dependent lookup and
// prints failed comparisons as {bas, uzunluk}.
void PrintTo(const Aralik& a, std::ostream* os) { *os << "{" << a.bas << ", " << a.uzunluk << "}"; }

namespace {

using test::tekBaytlar;

constexpr auto YOKSAY = AralikKarari::yoksay;
constexpr auto KARSILANAMAZ = AralikKarari::karsilanamaz;
constexpr auto ARALIKLAR = AralikKarari::araliklar;

// The expected result for n one-byte ranges starting at bytes 0, 1, ..., n-1.
std::vector<Aralik> tekBaytAraliklari(std::size_t n) {
    std::vector<Aralik> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back({i, 1});
    return v;
}

// One row: the Range header value, the representation size, the expected decision, and the
// expected ranges, which stay empty unless the decision is araliklar.
struct Durum {
    std::string baslik;
    std::uint64_t boyut;
    AralikKarari karar;
    std::vector<Aralik> araliklar;
};

// Twenty-six digits do not fit in 64 bits. As a last byte this value is clamped, as a suffix
// length it means the whole, and as a first byte it is unsatisfiable.
const std::string DEV = "99999999999999999999999999";  // past 2^64

// Worked cases on size 10: 5-100 is clamped to {5, 5}. -4 takes the last four bytes, {6, 4}, and
// -11 takes all ten. 0-2,1-3 overlap but total 6, so they are kept in order. 0-4,5-9 total exactly
// 10 and are kept, while 0-9,0-0 total 11, so the whole header is ignored.
const std::vector<Durum> DURUMLAR = {
    // One range of each form, on a 10-byte representation.
    {"bytes=0-4", 10, ARALIKLAR, {{0, 5}}},
    {"bytes=0-0", 10, ARALIKLAR, {{0, 1}}},
    {"bytes=9-9", 10, ARALIKLAR, {{9, 1}}},
    {"bytes=3-", 10, ARALIKLAR, {{3, 7}}},
    {"bytes=0-", 10, ARALIKLAR, {{0, 10}}},
    {"bytes=-1", 10, ARALIKLAR, {{9, 1}}},
    {"bytes=-4", 10, ARALIKLAR, {{6, 4}}},
    {"bytes=-10", 10, ARALIKLAR, {{0, 10}}},
    {"bytes=-11", 10, ARALIKLAR, {{0, 10}}},
    {"bytes=5-100", 10, ARALIKLAR, {{5, 5}}},
    {"bytes=5-" + DEV, 10, ARALIKLAR, {{5, 5}}},
    {"bytes=-" + DEV, 10, ARALIKLAR, {{0, 10}}},
    {"bytes=0-", 1, ARALIKLAR, {{0, 1}}},
    {"bytes=007-008", 10, ARALIKLAR, {{7, 2}}},
    // Unit and list syntax.
    {"BYTES=0-4", 10, ARALIKLAR, {{0, 5}}},
    {"Bytes=0-4", 10, ARALIKLAR, {{0, 5}}},
    {"bytes=0-1,4-5", 10, ARALIKLAR, {{0, 2}, {4, 2}}},
    {"bytes=4-5,0-1", 10, ARALIKLAR, {{4, 2}, {0, 2}}},
    {"bytes= 0-1 ,\t4-5 ", 10, ARALIKLAR, {{0, 2}, {4, 2}}},
    {"bytes=,0-1,,4-5,", 10, ARALIKLAR, {{0, 2}, {4, 2}}},
    {"bytes=0-2,1-3", 10, ARALIKLAR, {{0, 3}, {1, 3}}},
    // Unsatisfiable ranges are skipped; with none left, the whole header is.
    {"bytes=0-1,10-", 10, ARALIKLAR, {{0, 2}}},
    {"bytes=10-,-0,2-2", 10, ARALIKLAR, {{2, 1}}},
    {"bytes=10-", 10, KARSILANAMAZ, {}},
    {"bytes=10-20", 10, KARSILANAMAZ, {}},
    {"bytes=" + DEV + "-", 10, KARSILANAMAZ, {}},
    {"bytes=-0", 10, KARSILANAMAZ, {}},
    {"bytes=10-,-0,11-12", 10, KARSILANAMAZ, {}},
    // Empty content: never a 416.
    {"bytes=0-4", 0, YOKSAY, {}},
    {"bytes=-1", 0, YOKSAY, {}},
    {"bytes=0-", 0, YOKSAY, {}},
    // Malformed or another unit: ignored, one bad range spoils the header.
    {"", 10, YOKSAY, {}},
    {"bytes", 10, YOKSAY, {}},
    {"bytes=", 10, YOKSAY, {}},
    {"bytes=,", 10, YOKSAY, {}},
    {"bytes=-", 10, YOKSAY, {}},
    {"bytes=5-4", 10, YOKSAY, {}},
    {"bytes=a-4", 10, YOKSAY, {}},
    {"bytes=0-4x", 10, YOKSAY, {}},
    {"bytes=+1-2", 10, YOKSAY, {}},
    {"bytes=1--2", 10, YOKSAY, {}},
    {"bytes=-1-2", 10, YOKSAY, {}},
    {"bytes=0x1-2", 10, YOKSAY, {}},
    {"bytes=0 -4", 10, YOKSAY, {}},
    {"bytes=1-2;q=3", 10, YOKSAY, {}},
    {"bytes=0-4,5-4", 10, YOKSAY, {}},
    {"bytes=0-1,a", 10, YOKSAY, {}},
    {"bytes=0-1,10-,x", 10, YOKSAY, {}},
    {"bytes =0-4", 10, YOKSAY, {}},
    {"bytes 0-4", 10, YOKSAY, {}},
    {"pages=0-4", 10, YOKSAY, {}},
    {"=0-4", 10, YOKSAY, {}},
    // More bytes than the whole: ignored.
    {"bytes=0-4,5-9", 10, ARALIKLAR, {{0, 5}, {5, 5}}},
    {"bytes=0-9,0-0", 10, YOKSAY, {}},
    {"bytes=0-5,5-9", 10, YOKSAY, {}},
    {"bytes=-6,-5", 10, YOKSAY, {}},
    {"bytes=0-,0-", 10, YOKSAY, {}},
    // The bound on the number of ranges.
    {tekBaytlar(EN_COK_ARALIK), 100, ARALIKLAR, tekBaytAraliklari(EN_COK_ARALIK)},
    {tekBaytlar(EN_COK_ARALIK + 1), 100, YOKSAY, {}},
    {tekBaytlar(5000, true), 1'000'000, YOKSAY, {}},
    {tekBaytlar(5000), 1'000'000, YOKSAY, {}},
};

// The header is cut to 80 characters in the trace because the bound rows are very long. The
// result's ranges are copied into a vector so they compare with the row's.
TEST(AralikCozTesti, Tablo) {
    for (const Durum& d : DURUMLAR) {
        SCOPED_TRACE(d.baslik.substr(0, 80) + " / " + std::to_string(d.boyut));
        const AralikCozumu c = aralikCoz(d.baslik, d.boyut);
        EXPECT_EQ(c.karar, d.karar);
        EXPECT_EQ(std::vector<Aralik>(c.araliklar.begin(), c.araliklar.end()), d.araliklar);
    }
}

// Size 2^40 is 1099511627776, so a start of 1099511627770 leaves six bytes and the suffix -3 takes
// the last three. Nine bytes in all stay under the size, and offsets past 32 bits come back
// intact.
TEST(AralikCozTesti, BuyukBoyutlar) {
    const std::uint64_t boyut = 1ull << 40;
    const AralikCozumu c = aralikCoz("bytes=1099511627770-,-3", boyut);
    ASSERT_EQ(c.karar, ARALIKLAR);
    ASSERT_EQ(c.araliklar.size(), 2u);
    EXPECT_EQ(c.araliklar[0], (Aralik{boyut - 6, 6}));
    EXPECT_EQ(c.araliklar[1], (Aralik{boyut - 3, 3}));
}

// The last byte is bas + uzunluk - 1, so {16, 1} of 17 prints as 16-16.
TEST(IcerikAraligiTesti, Bicim) {
    EXPECT_EQ(icerikAraligi({0, 5}, 17), "bytes 0-4/17");
    EXPECT_EQ(icerikAraligi({16, 1}, 17), "bytes 16-16/17");
    EXPECT_EQ(icerikAraligi({1ull << 40, 2}, 1ull << 41),
              "bytes 1099511627776-1099511627777/2199023255552");
}

// Rebuilds the body's bytes. A piece with veri points at outside data; a piece without it is a
// span of the body's own buffer sahip, starting at ofset.
std::string duzle(const ParcaGovde::value_type& g) {
    std::string s;
    for (const auto& p : g.parcalar)
        s.append(p.veri ? p.veri : g.sahip.data() + p.ofset, p.uzunluk);
    return s;
}

// Parts keep the order of the ranges, not byte order. Each head carries Content-Range and
// Content-Type, parts are joined by CRLF, and the closing delimiter ends with CRLF.
TEST(CokluParcaTesti, TamBaytlar) {
    static constexpr std::string_view VERI = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::vector<Aralik> araliklar = {{0, 5}, {33, 3}, {2, 1}};
    ParcaGovde::value_type govde;
    cokluParcaYaz(govde, araliklar, VERI.size(), "text/plain; charset=utf-8", "SINIR",
                  [](const Aralik& a) { return VERI.substr(a.bas, a.uzunluk); });
    EXPECT_EQ(duzle(govde),
              "--SINIR\r\nContent-Range: bytes 0-4/36\r\nContent-Type: text/plain; "
              "charset=utf-8\r\n\r\nabcde"
              "\r\n--SINIR\r\nContent-Range: bytes 33-35/36\r\nContent-Type: text/plain; "
              "charset=utf-8\r\n\r\n789"
              "\r\n--SINIR\r\nContent-Range: bytes 2-2/36\r\nContent-Type: text/plain; "
              "charset=utf-8\r\n\r\nc"
              "\r\n--SINIR--\r\n");
    // Part data stays where it was; only the heads are the body's own bytes.
    ASSERT_EQ(govde.parcalar.size(), 7u);
    // The seven pieces alternate head and data for each of the three ranges, then the closing
    // delimiter. The data pieces point straight into VERI at each range's start.
    EXPECT_EQ(govde.parcalar[1].veri, VERI.data());
    EXPECT_EQ(govde.parcalar[3].veri, VERI.data() + 33);
    EXPECT_EQ(govde.parcalar[5].veri, VERI.data() + 2);
    // The heads and the closing have no veri, so duzle reads them from sahip.
    for (std::size_t i : {0, 2, 4, 6}) EXPECT_EQ(govde.parcalar[i].veri, nullptr);
    // ParcaGovde::size sums the piece lengths, which must match the flattened bytes.
    EXPECT_EQ(ParcaGovde::size(govde), duzle(govde).size());
}

// With an empty content type, each head carries only Content-Range.
TEST(CokluParcaTesti, TursuzParca) {
    ParcaGovde::value_type govde;
    const std::vector<Aralik> araliklar = {{0, 1}, {2, 1}};
    cokluParcaYaz(govde, araliklar, 3, "", "B",
                  [](const Aralik& a) { return std::string_view("xyz").substr(a.bas, 1); });
    EXPECT_EQ(duzle(govde),
              "--B\r\nContent-Range: bytes 0-0/3\r\n\r\nx"
              "\r\n--B\r\nContent-Range: bytes 2-2/3\r\n\r\nz\r\n--B--\r\n");
}

// The boundary is 30 lowercase hex characters. Two calls return the same bytes at the same
// address, so every caller gets one stored boundary.
TEST(CokluParcaTesti, SinirSureceBirVeOnaltilik) {
    const std::string_view sinir = cokluParcaSiniri();
    EXPECT_EQ(sinir.size(), 30u);
    EXPECT_EQ(sinir.find_first_not_of("0123456789abcdef"), std::string_view::npos);
    EXPECT_EQ(cokluParcaSiniri(), sinir);
    EXPECT_EQ(cokluParcaSiniri().data(), sinir.data());
}

}  // namespace
}  // namespace zarv
