// Conditional headers for a tree without validators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/onkosul.hpp"

namespace zarv {
namespace {

// Short aliases keep each table row on one line.
constexpr auto DEVAM = OnkosulKarari::devam;
constexpr auto DEGISMEDI = OnkosulKarari::degismedi;
constexpr auto BASARISIZ = OnkosulKarari::basarisiz;

// One request's method and raw If-Match and If-None-Match values, with "" standing for an absent
// header, plus the decision expected for them.
struct Durum {
    http::verb yontem;
    std::string ifMatch;
    std::string ifNoneMatch;
    OnkosulKarari karar;
};

// The files have no tags, so only a lone "*" can ever match. If-Match "*" passes, but any tag
// fails, even a list that contains "*". If-None-Match "*" gives degismedi for GET and HEAD and
// basarisiz for every other method. Tags, lists and malformed values never match, so they
// continue. An If-Match failure wins over an If-None-Match "*".
const std::vector<Durum> DURUMLAR = {
    {http::verb::get, "", "", DEVAM},
    {http::verb::post, "", "", DEVAM},
    // If-Match: only "*" holds; no tag can match a file without one.
    {http::verb::get, "*", "", DEVAM},
    {http::verb::get, " * ", "", DEVAM},
    {http::verb::put, "*", "", DEVAM},
    {http::verb::get, "\"abc\"", "", BASARISIZ},
    {http::verb::get, "W/\"abc\"", "", BASARISIZ},
    {http::verb::get, "\"a\", \"b\"", "", BASARISIZ},
    {http::verb::get, "\"a\", *", "", BASARISIZ},
    {http::verb::get, "abc", "", BASARISIZ},
    {http::verb::head, "\"abc\"", "", BASARISIZ},
    // If-None-Match: "*" matches any existing file; a list never does.
    {http::verb::get, "", "*", DEGISMEDI},
    {http::verb::head, "", "*", DEGISMEDI},
    {http::verb::post, "", "*", BASARISIZ},
    {http::verb::put, "", "*", BASARISIZ},
    {http::verb::delete_, "", "*", BASARISIZ},
    {http::verb::unknown, "", "*", BASARISIZ},
    {http::verb::get, "", "\"abc\"", DEVAM},
    {http::verb::get, "", "W/\"abc\"", DEVAM},
    {http::verb::get, "", "\"a\", \"b\"", DEVAM},
    {http::verb::get, "", "bozuk", DEVAM},
    {http::verb::post, "", "\"abc\"", DEVAM},
    // If-Match is evaluated first.
    {http::verb::get, "\"abc\"", "*", BASARISIZ},
    {http::verb::get, "*", "*", DEGISMEDI},
    {http::verb::get, "*", "\"abc\"", DEVAM},
};

// SCOPED_TRACE labels each failure with the method and both values; the brackets make surrounding
// spaces such as " * " visible.
TEST(OnkosulTesti, Tablo) {
    for (const Durum& d : DURUMLAR) {
        SCOPED_TRACE(std::string(http::to_string(d.yontem)) + " If-Match=[" + d.ifMatch +
                     "] If-None-Match=[" + d.ifNoneMatch + "]");
        EXPECT_EQ(onkosulDegerlendir(d.yontem, d.ifMatch, d.ifNoneMatch), d.karar);
    }
}

// An empty or whitespace-only If-Range holds; any tag or date fails, since nothing in the tree
// carries a validator to compare with.
TEST(OnkosulTesti, IfRange) {
    EXPECT_TRUE(aralikKosuluTutar(""));
    EXPECT_TRUE(aralikKosuluTutar(" \t"));
    EXPECT_FALSE(aralikKosuluTutar("\"abc\""));
    EXPECT_FALSE(aralikKosuluTutar("W/\"abc\""));
    EXPECT_FALSE(aralikKosuluTutar("Thu, 01 Jan 1970 00:00:00 GMT"));
    EXPECT_FALSE(aralikKosuluTutar("Fri, 31 Dec 9999 23:59:59 GMT"));
}

// alanDegeri returns "" when the field is absent and otherwise the field's lines.
TEST(OnkosulTesti, CokSatirliAlan) {
    http::request_header<> bas;
    EXPECT_EQ(alanDegeri(bas, http::field::if_match), "");
    bas.insert(http::field::if_match, "\"a\"");
    EXPECT_EQ(alanDegeri(bas, http::field::if_match), "\"a\"");
    // A second If-Match line is added beside the first, not in place of it; alanDegeri joins the
    // lines in order with ", ".
    bas.insert(http::field::if_match, "*");
    EXPECT_EQ(alanDegeri(bas, http::field::if_match), "\"a\", *");
    // Lines joined make one list: "*" beside a tag is no longer "*" alone.
    EXPECT_EQ(onkosulDegerlendir(http::verb::get, alanDegeri(bas, http::field::if_match), ""),
              OnkosulKarari::basarisiz);
}

}  // namespace
}  // namespace zarv
