/*
 * Checks byte strings for strict UTF-8 by walking one encoded character at a time, and trims HTTP
 * optional white space from field values; both work on views without copying.
 */
#include "temel/metin.hpp"

namespace zarv {

bool utf8GecerliMi(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const son = p + s.size();
    while (p < son) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int uzunluk;
        unsigned alt = 0x80, ust = 0xBF;  // allowed range of the second byte
        // C0 and C1 fall to the failure branch, since they could only start overlong two-byte
        // forms.
        if (c >= 0xC2 && c <= 0xDF) {
            uzunluk = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            uzunluk = 3;
            if (c == 0xE0) alt = 0xA0;  // overlong
            if (c == 0xED) ust = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            uzunluk = 4;
            if (c == 0xF0) alt = 0x90;  // overlong
            if (c == 0xF4) ust = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // A truncated sequence fails before any byte past the end is read; E0 80 80 fails here
        // because 0x80 is below the raised floor 0xA0.
        if (son - p < uzunluk || p[1] < alt || p[1] > ust) return false;
        for (int i = 2; i < uzunluk; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += uzunluk;
    }
    return true;
}

std::string_view kirp(std::string_view s) {
    const std::size_t bas = s.find_first_not_of(" \t");
    // An all-blank value gives an empty view; " \tgzip " gives "gzip".
    if (bas == std::string_view::npos) return {};
    return s.substr(bas, s.find_last_not_of(" \t") - bas + 1);
}

}  // namespace zarv
