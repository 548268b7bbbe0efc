// The built-in tree as laid down by the embedder: one entry per file and directory,
// sorted by path in byte order, file contents in the executable's read-only data.
#pragma once

#include <cstddef>

namespace zarv {

struct GomuluGirdi {
    const char* yol;  // "site", "site/assets/style.css"; no trailing '/'
    const char* bas;  // nullptr for a directory
    const char* son;  // one past the last byte
};

extern const GomuluGirdi GOMULU_GIRDILER[];
extern const std::size_t GOMULU_SAYI;

}  // namespace zarv
