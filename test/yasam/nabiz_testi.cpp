// The heartbeat's rule and the watchdog's decision, with the clock given by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "yasam/nabiz.hpp"

using namespace zarv;

namespace {

TEST(Nabiz, YalnizcaIleriGider) {
    struct Adim {
        std::int64_t simdi, sonra;
    };
    std::atomic<std::int64_t> nabiz{1090};  // start-up second 1000 plus the head start
    const std::vector<Adim> adimlar = {
        {1010, 1090},                // within the head start: unchanged
        {1090, 1090},                // equal: nothing stored
        {1091, 1091}, {1091, 1091},  // second heartbeat in the same second
        {1050, 1091},                // clock set back
        {5000, 5000},                // clock stepped forward
    };
    for (const auto& a : adimlar) {
        nabizIlerlet(nabiz, a.simdi);
        EXPECT_EQ(nabiz.load(), a.sonra) << a.simdi;
    }
}

TEST(Nabiz, EszamanliNabizlarGeriAlmaz) {
    std::atomic<std::int64_t> nabiz{0};
    std::vector<std::thread> iplikler;
    std::atomic<bool> geriGitti{false};
    for (int i = 0; i < 8; ++i)
        iplikler.emplace_back([&, i] {
            for (std::int64_t t = 0; t < 20000; ++t) {
                const std::int64_t once = nabiz.load();
                nabizIlerlet(nabiz, (t * 7 + i * 13) % 20000);
                if (nabiz.load() < once) geriGitti = true;
            }
        });
    for (auto& t : iplikler) t.join();
    EXPECT_FALSE(geriGitti.load());
    EXPECT_EQ(nabiz.load(), 19999);
}

TEST(Bekci, BostaKurali) {
    struct Durum {
        std::int64_t simdi, nabiz;
        bool biter;
    };
    const std::vector<Durum> durumlar = {
        {1150, 1000, false},                       // exactly 150 s: keeps running
        {1151, 1000, true},  {1000, 1090, false},  // head start still ahead
        {1240, 1090, false},                       // 90 + 150 after start-up, no heartbeat yet
        {1241, 1090, true},  {900, 1000, false},   // clock set back
    };
    for (const auto& d : durumlar)
        EXPECT_EQ(bostaMi(d.simdi, d.nabiz, 150), d.biter) << d.simdi << " " << d.nabiz;
}

TEST(NabizBetigi, SabitMetin) {
    EXPECT_EQ(NABIZ_BETIGI.size(), 190u);
    EXPECT_EQ(NABIZ_BETIGI.substr(0, 8), "<script>");
    EXPECT_EQ(NABIZ_BETIGI.substr(181), "</script>");
    EXPECT_NE(NABIZ_BETIGI.find("fetch(\"/__nabiz\",{cache:\"no-store\"})"),
              std::string_view::npos);
    EXPECT_NE(NABIZ_BETIGI.find("setInterval(n,5000)"), std::string_view::npos);
}

TEST(NabizIsleyici, Cevap204) {
    http::request_header<> bas;
    const Istek istek{bas, "/__nabiz", ""};
    sonNabiz.store(0);
    Cevap cevap;
    nabizIsle(istek, cevap);
    EXPECT_EQ(cevap.result(), http::status::no_content);
    EXPECT_EQ(cevap[http::field::cache_control], "no-store");
    EXPECT_EQ(cevap.find(http::field::content_type), cevap.end());
    EXPECT_TRUE(cevap.body().parcalar.empty());
    EXPECT_GE(sonNabiz.load(), simdikiSaniye() - 1);
}

}  // namespace
