/*
 * Decides conditional requests from the trimmed header text alone, because no file carries a tag.
 * If-Match is checked before If-None-Match, so a failing If-Match answers 412 whatever
 * If-None-Match holds.
 */
#include "site/onkosul.hpp"

#include "temel/metin.hpp"

namespace zarv {

OnkosulKarari onkosulDegerlendir(http::verb yontem, std::string_view ifMatch,
                                 std::string_view ifNoneMatch) {
    ifMatch = kirp(ifMatch);
    if (!ifMatch.empty() && ifMatch != "*") return OnkosulKarari::basarisiz;
    if (kirp(ifNoneMatch) == "*") {
        const bool okuma = yontem == http::verb::get || yontem == http::verb::head;
        return okuma ? OnkosulKarari::degismedi : OnkosulKarari::basarisiz;
    }
    return OnkosulKarari::devam;
}

bool aralikKosuluTutar(std::string_view ifRange) { return kirp(ifRange).empty(); }

std::string alanDegeri(const http::request_header<>& bas, http::field alan) {
    std::string deger;
    const auto [ilk, son] = bas.equal_range(alan);
    for (auto it = ilk; it != son; ++it) {
        // Values are joined in header order: lines "a" and "b" give "a, b". No line gives an empty
        // string, which the checks read as no condition.
        if (!deger.empty()) deger += ", ";
        deger += it->value();
    }
    return deger;
}

}  // namespace zarv
