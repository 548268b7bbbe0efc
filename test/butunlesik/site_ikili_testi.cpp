// The site as a browser meets it, through real sockets on the real executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include "destek/destek.hpp"

using namespace zarv::deneme;

namespace {

// The start of the served heartbeat script, enough to tell that a page carries it without
// comparing the whole body.
constexpr std::string_view BETIK_BASI = "<script>(function(){function n(){";

class SiteIkili : public KisaHostTesti {};

// Expected bodies come from the site directory under ZARV_KAYNAK, read straight from disk.
std::string kaynakDosyasi(const std::string& ad) {
    return dosyaOku(ortamDegiskeni("ZARV_KAYNAK") + "/site/" + ad);
}

// The page as served: its own bytes with the script right before the last "</body>".
std::string betikli(const std::string& sayfa) {
    // rfind picks the last "</body>", so an earlier one inside the page stays untouched.
    const auto yer = sayfa.rfind("</body>");
    // Spelled out byte for byte, so any change in the served script shows up here as a body
    // mismatch.
    const std::string betik =
        "<script>(function(){function n(){try{fetch(\"/__nabiz\",{cache:\"no-store\"})"
        ".catch(function(){})}catch(e){}}n();setInterval(n,5000);"
        "document.addEventListener(\"visibilitychange\",n)})();</script>";
    return sayfa.substr(0, yer) + betik + sayfa.substr(yer);
}

TEST_F(SiteIkili, SayfalarBetikleGelir) {
    struct Durum {
        std::string hedef;
        unsigned durum;
        std::string dosya;
    };
    // Directory paths give their index.html, "/?dil=en" ignores its query, and missing pages as
    // well as "/assets/" give the 404.html page with status 404.
    const std::vector<Durum> durumlar = {
        {"/", 200, "index.html"},
        {"/?dil=en", 200, "index.html"},
        {"/index.html", 200, "index.html"},
        {"/urunler/crm/", 200, "urunler/crm/index.html"},
        {"/urunler/crm/yok.html", 404, "404.html"},
        {"/assets/", 404, "404.html"},
        {"/404.html", 200, "404.html"},
    };
    for (const auto& d : durumlar) {
        const auto y = iste(KISA_PORT, d.hedef);
        ASSERT_TRUE(y.has_value()) << d.hedef;
        EXPECT_EQ(y->durum, d.durum) << d.hedef;
        // Every row, the 404 ones included, expects the HTML type, "no-cache" and the injected
        // script.
        EXPECT_EQ(y->basliklar[http::field::content_type], "text/html; charset=utf-8");
        EXPECT_EQ(y->basliklar[http::field::cache_control], "no-cache");
        EXPECT_EQ(y->govde, betikli(kaynakDosyasi(d.dosya))) << d.hedef;
    }
}

TEST_F(SiteIkili, DizinYonlendirmesiVeArdindanSayfa) {
    const auto y = iste(KISA_PORT, "/urunler/crm?x=1");
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->durum, 301u);
    // The Location is relative, "crm/?x=1", resolved by the client against "/urunler/crm"; the
    // query survives, and the follow-up to the slashed path gets 200.
    EXPECT_EQ(y->basliklar[http::field::location], "crm/?x=1");
    const auto sonra = iste(KISA_PORT, "/urunler/crm/?x=1");
    ASSERT_TRUE(sonra.has_value());
    EXPECT_EQ(sonra->durum, 200u);
}

TEST_F(SiteIkili, DosyalarTurleriyleVeAraliklarla) {
    const std::string css = kaynakDosyasi("assets/style.css");
    const auto tam = iste(KISA_PORT, "/assets/style.css");
    ASSERT_TRUE(tam.has_value());
    EXPECT_EQ(tam->durum, 200u);
    EXPECT_EQ(tam->basliklar[http::field::content_type], "text/css; charset=utf-8");
    EXPECT_EQ(tam->govde, css);

    const auto js = iste(KISA_PORT, "/assets/app.js");
    ASSERT_TRUE(js.has_value());
    EXPECT_EQ(js->basliklar[http::field::content_type], "text/javascript; charset=utf-8");
    EXPECT_EQ(js->govde, kaynakDosyasi("assets/app.js"));

    const auto aralik =
        iste(KISA_PORT, "/assets/style.css", http::verb::get, {{"Range", "bytes=5-14"}});
    ASSERT_TRUE(aralik.has_value());
    EXPECT_EQ(aralik->durum, 206u);
    // bytes=5-14 is inclusive: ten bytes from offset 5, with the full length after the slash in
    // Content-Range.
    EXPECT_EQ(aralik->govde, css.substr(5, 10));
    EXPECT_EQ(aralik->basliklar[http::field::content_range],
              "bytes 5-14/" + std::to_string(css.size()));

    const auto bas = iste(KISA_PORT, "/index.html", http::verb::head);
    ASSERT_TRUE(bas.has_value());
    EXPECT_EQ(bas->durum, 200u);
    // HEAD keeps the status of GET but sends no body.
    EXPECT_TRUE(bas->govde.empty());

    const auto yok = iste(KISA_PORT, "/assets/yok.js");
    ASSERT_TRUE(yok.has_value());
    EXPECT_EQ(yok->durum, 404u);
    // A missing asset gets the plain "404 page not found" text, not the 404.html page served for
    // missing pages.
    EXPECT_EQ(yok->govde, "404 page not found\n");
}

TEST_F(SiteIkili, TekBaglantidaArdArda) {
    const int fd = baglan(KISA_PORT);
    YanitOkuyucu okuyucu(fd);
    const std::vector<std::string> hedefler = {"/index.html", "/assets/style.css", "/__nabiz",
                                               "/urunler/mesaj/mesajlar.html"};
    // One at a time (keep-alive), then all at once (pipelined).
    for (const auto& h : hedefler) {
        ASSERT_TRUE(hepsiniGonder(fd, "GET " + h + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto y = okuyucu.oku();
        ASSERT_TRUE(y.has_value()) << h;
        EXPECT_EQ(y->durum, h == "/__nabiz" ? 204u : 200u) << h;
    }
    std::string toplu;
    for (const auto& h : hedefler) toplu += "GET " + h + " HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(hepsiniGonder(fd, toplu));
    for (const auto& h : hedefler) {
        const auto y = okuyucu.oku();
        ASSERT_TRUE(y.has_value()) << h;
        // Only the HTML answers of the pipelined pass are checked, and only for the script.
        if (h.ends_with(".html")) {
            EXPECT_NE(y->govde.find(BETIK_BASI), std::string::npos) << h;
        }
    }
    ::close(fd);
}

}  // namespace
