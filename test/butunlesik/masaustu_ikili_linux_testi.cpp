// The alert when nothing can listen, in the real executable: every bind fails through a
// preloaded library (LD_PRELOAD, which macOS has no plain equivalent of), and the alert is the
// first program of the Linux table, zenity.
#include <gtest/gtest.h>

#include "destek/destek.hpp"

using namespace zarv::deneme;

namespace {

TEST(Masaustu, HicDinlenemezseTekUyari) {
    Ev ev;
    ev.sahteProgram("chromium");
    ev.sahteProgram("zenity", "/bin/sleep 1");
    auto ortam = ev.ortam();
    ortam.push_back("LD_PRELOAD=" + ortamDegiskeni("ZARV_DINLEME_HATASI"));
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = baslat(ortamDegiskeni("ZARV_IKILI_KISA"), ortam);
    const auto durum = bekle(pid, 10s);
    ASSERT_TRUE(durum.has_value());
    EXPECT_EQ(*durum, 0);
    EXPECT_GT(std::chrono::steady_clock::now() - t0, 900ms);  // ended only after the alert did
    const auto kayit = ev.kayit("zenity");
    ASSERT_EQ(kayit.size(), 4u);
    EXPECT_EQ(kayit[0], "--error");
    EXPECT_EQ(kayit[1], "--no-markup");
    EXPECT_EQ(kayit[2], "--title=Zarvelonikset");
    // The second failure alone is named.
    EXPECT_EQ(kayit[3],
              "--text=Yerel sunucu başlatılamadı: listen tcp 127.0.0.1:0: bind: Cannot "
              "assign requested address");
    EXPECT_TRUE(ev.kayit("chromium").empty());
}

}  // namespace
