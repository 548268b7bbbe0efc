// Content types by extension.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "site/icerik_turu.hpp"

namespace zarv {
namespace {

// Each row pairs a path with the type icerikTuru must return; VARSAYILAN_TUR rows check the
// fallback for unknown or missing extensions.
TEST(IcerikTuruTesti, Tablo) {
    // Only the text after the last dot of the last '/'-separated element counts: "a.js.map" yields
    // "map" and "a.tar.gz" yields "gz", both unknown; "a.css/lisans" ends in an element without a
    // dot; ".css" still counts as a css extension.
    const std::pair<std::string_view, std::string_view> durumlar[] = {
        // What the site holds.
        {"style.css", "text/css; charset=utf-8"},
        {"assets/style.css", "text/css; charset=utf-8"},
        {"assets/marka/logo.svg", "image/svg+xml"},
        {"assets/marka/logo@2x.png", "image/png"},
        {"urunler/crm/index.html", "text/html; charset=utf-8"},
        {"assets/dil/tr.js", "text/javascript; charset=utf-8"},
        // Other common types.
        {"a.json", "application/json"},
        {"a.txt", "text/plain; charset=utf-8"},
        {"favicon.ico", "image/x-icon"},
        {"a.jpg", "image/jpeg"},
        {"a.jpeg", "image/jpeg"},
        {"a.webp", "image/webp"},
        {"a.woff2", "font/woff2"},
        {"a.woff", "font/woff"},
        {"a.mjs", "text/javascript; charset=utf-8"},
        // The extension is the last one, of the last element, in any ASCII case.
        {"STYLE.CSS", "text/css; charset=utf-8"},
        {"Logo.Png", "image/png"},
        {"a.min.js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {"a.js.map", VARSAYILAN_TUR},
        {"a.tar.gz", VARSAYILAN_TUR},
        {"a.css/lisans", VARSAYILAN_TUR},
        {"lisans", VARSAYILAN_TUR},
        {"a.", VARSAYILAN_TUR},
        {"a.bin", VARSAYILAN_TUR},
        {"", VARSAYILAN_TUR},
        {".", VARSAYILAN_TUR},
    };
    // EXPECT rather than ASSERT so every row runs, and `<< ad` names the failing path because all
    // rows share one test.
    for (const auto& [ad, tur] : durumlar) EXPECT_EQ(icerikTuru(ad), tur) << ad;
}

}  // namespace
}  // namespace zarv
