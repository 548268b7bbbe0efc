#pragma once

#include <string_view>

namespace zarv {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool utf8GecerliMi(std::string_view s);

}  // namespace zarv
