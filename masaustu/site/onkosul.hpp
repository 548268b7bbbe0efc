// Conditional requests (RFC 9110 section 13) for a tree whose files carry neither an entity
// tag nor a modification time.
#pragma once

#include <boost/beast/http.hpp>
#include <string>
#include <string_view>

namespace zarv {

namespace http = boost::beast::http;

enum class OnkosulKarari {
    devam,      // answer as if there were no conditions
    degismedi,  // 304 Not Modified
    basarisiz,  // 412 Precondition Failed
};

// Evaluated for a file that exists, in the order of RFC 9110 section 13.2.2. If-Match "*"
// holds, and any other value fails, as no tag can match. If-None-Match "*" fails (304 for GET
// and HEAD, 412 otherwise), and any other value never matches. If-Unmodified-Since and
// If-Modified-Since need a modification time and are ignored. An empty value is no condition.
OnkosulKarari onkosulDegerlendir(http::verb yontem, std::string_view ifMatch,
                                 std::string_view ifNoneMatch);

// Whether a Range may be honoured: an If-Range holds only a validator equal to the current
// one, and this tree has none, so any non-empty If-Range means the whole file.
bool aralikKosuluTutar(std::string_view ifRange);

// The value of a list field sent on several lines, joined with ", " (RFC 9110 section 5.3).
std::string alanDegeri(const http::request_header<>& bas, http::field alan);

}  // namespace zarv
