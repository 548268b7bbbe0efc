// Lexical path cleaning; nothing here touches the tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarv {

// The shortest equivalent path: repeated '/' become one, "." elements drop out, ".." removes
// the element before it (at the root it is dropped), no trailing '/'. "" gives ".".
std::string yolTemizle(std::string_view yol);

// The clean form of a request path: rooted, cleaned, a trailing '/' kept ("" gives "/").
std::string istekYoluTemizle(std::string_view yol);

// Whether a request path is in that clean form already: istekYoluTemizle(yol) == yol,
// without building the clean one.
bool istekYoluTemizMi(std::string_view yol);

// A request path as a tree name: cleaned as a rooted path, one leading '/' removed,
// the root itself as ".".
std::string agacAdi(std::string_view istekYolu);

// Elements from the first non-empty one onward, joined with '/' and cleaned lexically;
// all empty gives "".
std::string yolBirlestir(const std::vector<std::string_view>& ogeler);

}  // namespace zarv
