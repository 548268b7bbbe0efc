/*
 * Cleans slash-separated paths lexically. yolTemizle is the core; istekYoluTemizle roots a request
 * path and restores its trailing slash around it; istekYoluTemizMi tests for that same form
 * without allocating; agacAdi and yolBirlestir build on these. No call reads the file system.
 */
#include "temel/yol.hpp"

namespace zarv {

std::string yolTemizle(std::string_view yol) {
    if (yol.empty()) return ".";
    const bool kokten = yol.front() == '/';
    std::string out;
    out.reserve(yol.size());
    if (kokten) out += '/';
    const std::size_t taban = out.size();  // ".." never climbs above this point
    std::size_t geriSinir = taban;         // nor above a ".." kept in a relative path
    std::size_t i = 0;
    while (i < yol.size()) {
        const std::size_t bolu = yol.find('/', i);
        const std::string_view oge =
            yol.substr(i, bolu == std::string_view::npos ? std::string_view::npos : bolu - i);
        i = bolu == std::string_view::npos ? yol.size() : bolu + 1;
        if (oge.empty() || oge == ".") continue;
        if (oge == "..") {
            // Example: "a/b/.." cuts back to the last '/' and leaves "a".
            if (out.size() > geriSinir) {
                const std::size_t onceki = out.rfind('/');
                // Example: "/a/.." finds its '/' at 0, below taban 1, so out returns to "/".
                out.resize(onceki == std::string::npos || onceki < taban ? taban : onceki);
            } else if (!kokten) {
                if (out.size() > taban) out += '/';
                out += "..";
                geriSinir = out.size();
            }
            continue;
        }
        if (out.size() > taban) out += '/';
        out += oge;
    }
    // A relative path that cancels out, such as "a/..", gives ".".
    if (out.empty()) return ".";
    return out;
}

std::string istekYoluTemizle(std::string_view yol) {
    if (yol.empty()) return "/";
    std::string kokten;
    if (yol.front() != '/') {
        kokten = "/";
        kokten += yol;
        yol = kokten;
    }
    std::string temiz = yolTemizle(yol);
    // Example: "/a/./b/" cleans to "/a/b" and regains "/a/b/"; "//" cleans to "/" and gets no
    // second slash.
    if (yol.back() == '/' && temiz != "/") temiz += '/';
    return temiz;
}

bool istekYoluTemizMi(std::string_view yol) {
    if (yol.empty() || yol.front() != '/') return false;
    // Every element is a name: none empty (but the one after a closing '/'), "." or "..".
    for (std::size_t i = 1; i <= yol.size();) {
        std::size_t bolu = yol.find('/', i);
        if (bolu == std::string_view::npos) bolu = yol.size();
        const std::string_view oge = yol.substr(i, bolu - i);
        if (oge == "." || oge == ".." || (oge.empty() && bolu != yol.size())) return false;
        i = bolu + 1;
    }
    return true;
}

std::string agacAdi(std::string_view istekYolu) {
    if (istekYoluTemizMi(istekYolu)) {  // most are: no need to build the clean form
        istekYolu.remove_prefix(1);
        if (istekYolu.ends_with('/')) istekYolu.remove_suffix(1);
        // Example: "/urunler/crm/" gives "urunler/crm"; "/" gives ".".
        return istekYolu.empty() ? "." : std::string(istekYolu);
    }
    // Example: "/a/../b/" cleans to "/b/", then drops the slash and the root to give "b".
    std::string temiz = istekYoluTemizle(istekYolu);
    if (temiz.size() > 1 && temiz.back() == '/') temiz.pop_back();
    if (temiz == "/") return ".";
    return temiz.substr(1);
}

std::string yolBirlestir(const std::vector<std::string_view>& ogeler) {
    for (std::size_t i = 0; i < ogeler.size(); ++i) {
        // Leading empty elements are skipped; later ones join as "//" and are folded: {"", "a",
        // "", "b"} builds "a//b", then "a/b".
        if (ogeler[i].empty()) continue;
        std::string birlesik(ogeler[i]);
        for (std::size_t j = i + 1; j < ogeler.size(); ++j) {
            birlesik += '/';
            birlesik += ogeler[j];
        }
        return yolTemizle(birlesik);
    }
    return std::string();
}

}  // namespace zarv
