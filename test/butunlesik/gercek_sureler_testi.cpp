// The shipped timings: with no heartbeat at all, the host ends more than 90 + 150 s after
// its start-up second, at the first 5 s watchdog check past that.
#include <gtest/gtest.h>

#include "destek/destek.hpp"

using namespace zarv::deneme;

TEST(GercekSureler, NabizsizDortDakikadaBiter) {
    Ev ev;
    ev.sahteProgram("chromium");
    const auto bas = std::chrono::steady_clock::now();
    const pid_t pid = baslat(ortamDegiskeni("ZARV_IKILI"), ev.ortam());
    ASSERT_FALSE(bekle(pid, 239s).has_value()) << "ended before the head start and idle limit";
    const auto durum = bekle(pid, 15s);
    if (!durum) oldur(pid);
    ASSERT_TRUE(durum.has_value());
    EXPECT_EQ(*durum, 0);
    const double gecen =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
    EXPECT_GT(gecen, 240.0);
    EXPECT_LT(gecen, 250.0);
}
