// Text as the host reads it: UTF-8 names and HTTP field values.
#pragma once

#include <string_view>

namespace zarv {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool utf8GecerliMi(std::string_view s);

// Without the spaces and tabs around it (the optional white space of HTTP fields).
std::string_view kirp(std::string_view s);

}  // namespace zarv
