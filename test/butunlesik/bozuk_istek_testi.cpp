// What a client sends must never crash the host or stall others: malformed heads, over-long
// heads, unread bodies, pipelined requests, percent-escapes that would leave the tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "destek/destek.hpp"

using namespace zarv::deneme;

namespace {

class BozukIstek : public KisaHostTesti {
  protected:
    void TearDown() override {
        // Whatever the test sent, the host still serves.
        const auto y = iste(KISA_PORT, "/__nabiz");
        ASSERT_TRUE(y.has_value());
        EXPECT_EQ(y->durum, 204u);
    }
    // One request on a fresh connection: empty when sending fails or no response can be read, and
    // the descriptor is closed either way.
    static std::optional<Yanit> hamIste(const std::string& ham) {
        const int fd = baglan(KISA_PORT);
        std::optional<Yanit> y;
        if (hepsiniGonder(fd, ham)) y = YanitOkuyucu(fd).oku();
        ::close(fd);
        return y;
    }
};

TEST_F(BozukIstek, HamIstekTablosu) {
    struct Durum {
        std::string ham;
        unsigned durum;
    };
    // Each row pairs raw request bytes with the expected status: HTTP/1.2 is served while 9.9 gets
    // 505, the /__nabiz route takes any method, query or absolute-form host, and broken escapes
    // give 400.
    const std::vector<Durum> durumlar = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET\r\n\r\n", 400},
        {"GET /index.html HTTP/9.9\r\n\r\n", 505},
        {"GET /__nabiz HTTP/1.2\r\n\r\n", 204},
        {"GET /x%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /%e HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /a/../index.html HTTP/1.1\r\nHost: x\r\n\r\n", 301},
        {"GET //index.html?q=1 HTTP/1.1\r\nHost: x\r\n\r\n", 301},
        {"GET /__nabiz?x=1 HTTP/1.1\r\nHost: x\r\n\r\n", 204},
        {"DELETE /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n", 204},
        {"GET http://baska/__nabiz HTTP/1.1\r\nHost: x\r\n\r\n", 204},
        {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /..%2f..%2fetc%2fpasswd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /%00 HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /assets%5c..%5c..%5cindex.html HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /assets\\..\\404.html HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /assets/style.css HTTP/1.1\r\nHost: x\r\nRange: bytes=" + std::string(3000, '0') +
             "-1\r\n\r\n",
         206},
        {"GET /" + std::string(6000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-Uzun: " + std::string(20000, 'a') + "\r\n\r\n", 431},
    };
    // Every response is also searched for "root:", the start of a system password file, so no
    // escape or backslash trick may serve one whatever its status.
    for (const auto& d : durumlar) {
        const auto y = hamIste(d.ham);
        ASSERT_TRUE(y.has_value()) << d.ham.substr(0, 60);
        EXPECT_EQ(y->durum, d.durum) << d.ham.substr(0, 60);
        EXPECT_EQ(y->govde.find("root:"), std::string::npos);
    }
}

TEST_F(BozukIstek, TemizOlmayanYolSorguylaYonlenir) {
    // Cleaning folds "//" and "./", but the query is copied raw, so "%20" stays escaped in
    // Location.
    const auto y = hamIste("GET /urunler//crm/./index.html?a=%20b HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->durum, 301u);
    EXPECT_EQ(y->basliklar[http::field::location], "/urunler/crm/index.html?a=%20b");
}

TEST_F(BozukIstek, OkunmayanGovdeBaglantiyiBozmaz) {
    const int fd = baglan(KISA_PORT);
    const std::string govde(3 * 1024 * 1024, 'G');
    // Sending from a separate thread lets the responses be read while the 3 MiB body is still
    // going out, so neither side waits on a full socket buffer.
    std::thread gonderici([&] {
        hepsiniGonder(fd, "POST /__nabiz HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                              std::to_string(govde.size()) + "\r\n\r\n" + govde +
                              "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n");
    });
    YanitOkuyucu okuyucu(fd);
    const auto bir = okuyucu.oku();
    // Both answers are 204 only if the unread body is skipped exactly; otherwise the following GET
    // would be parsed from among the 'G' bytes.
    const auto iki = okuyucu.oku();
    gonderici.join();
    ASSERT_TRUE(bir && iki);
    EXPECT_EQ(bir->durum, 204u);
    EXPECT_EQ(iki->durum, 204u);
    ::close(fd);
}

TEST_F(BozukIstek, ParcaliGovdeDeAtilir) {
    const int fd = baglan(KISA_PORT);
    // The first chunk's data is "GET /", so it is only chunk parsing that keeps it from being read
    // as a request; two 204s show the body was skipped and the real GET after it served.
    ASSERT_TRUE(hepsiniGonder(
        fd,
        "POST /__nabiz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\nGET /\r\n3\r\nabc\r\n0\r\n\r\nGET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n"));
    YanitOkuyucu okuyucu(fd);
    for (int i = 0; i < 2; ++i) {
        const auto y = okuyucu.oku();
        ASSERT_TRUE(y.has_value()) << i;
        EXPECT_EQ(y->durum, 204u) << i;
    }
    ::close(fd);
}

TEST_F(BozukIstek, ArdArdaIsteklerSirayla) {
    const int fd = baglan(KISA_PORT);
    std::string toplu;
    const std::vector<std::string> hedefler = {"/__nabiz", "/yok/yok.html", "/__nabiz",
                                               "/urunler/crm", "/assets/yok.js"};
    for (const auto& h : hedefler) toplu += "GET " + h + " HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(hepsiniGonder(fd, toplu));
    YanitOkuyucu okuyucu(fd);
    // Answers come back in request order; "/urunler/crm" has no trailing '/' and gets 301.
    const std::vector<unsigned> beklenen = {204, 404, 204, 301, 404};
    for (std::size_t i = 0; i < beklenen.size(); ++i) {
        const auto y = okuyucu.oku();
        ASSERT_TRUE(y.has_value()) << i;
        EXPECT_EQ(y->durum, beklenen[i]) << hedefler[i];
    }
    ::close(fd);
}

TEST_F(BozukIstek, Http10BaglantiyiKapatir) {
    const int fd = baglan(KISA_PORT);
    ASSERT_TRUE(hepsiniGonder(fd, "GET /__nabiz HTTP/1.0\r\n\r\n"));
    YanitOkuyucu okuyucu(fd);
    const auto y = okuyucu.oku();
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->durum, 204u);
    // An HTTP/1.0 request without a keep-alive field ends the connection after its answer; this
    // waits up to 2 s for the close.
    EXPECT_TRUE(kapanmasiniBekle(fd, 2s));
    ::close(fd);
}

}  // namespace
