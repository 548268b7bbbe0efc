// Content types of served files, by the extension of their name.
#pragma once

#include <string_view>

namespace zarv {

inline constexpr std::string_view VARSAYILAN_TUR = "application/octet-stream";

// The type for a name's extension (the part of its last element from the last '.'), compared
// without regard to ASCII case. Text types declare UTF-8, the encoding of the site's text.
// Unknown extensions get VARSAYILAN_TUR: the content is never sniffed.
std::string_view icerikTuru(std::string_view ad);

}  // namespace zarv
