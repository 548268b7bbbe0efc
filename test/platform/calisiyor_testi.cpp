// The probe as the entry calls it: the fixed port and the real 2 s.
#include <gtest/gtest.h>

#include "platform/deneme_sunucusu.hpp"
#include "platform/yoklama.hpp"
#include "yasam/sabitler.hpp"

namespace zarv::deneme {
namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

// The probe itself, on the fixed port with its own 2 s; skipped when something else holds the port.
TEST(Calisiyor, SabitPortunNabzinaSorar) {
    DenemeSunucusu sunucu(
        [](Baglanti& b) {
            const bool nabiz = Baglanti::getYolu(b.istekSatiri()) == "/__nabiz";
            b.yaz(nabiz ? BOS_204 : yanit(404));
        },
        SABIT_PORT);
    if (!sunucu.bagli()) GTEST_SKIP() << "port " << SABIT_PORT << " is in use";
    EXPECT_TRUE(calisiyor());
}

TEST(Calisiyor, YanitsizPortta2SaniyeSonraVazgecer) {
    DenemeSunucusu sunucu(sessiz(), SABIT_PORT);
    if (!sunucu.bagli()) GTEST_SKIP() << "port " << SABIT_PORT << " is in use";
    const auto bas = Saat::now();
    EXPECT_FALSE(calisiyor());
    const auto gecen = Saat::now() - bas;
    EXPECT_GE(gecen, 1500ms);
    EXPECT_LT(gecen, 6s);
}

}  // namespace
}  // namespace zarv::deneme
