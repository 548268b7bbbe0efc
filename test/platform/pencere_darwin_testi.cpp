// The entry points of this build run the macOS table. Only the alert is tried here: the window
// would start whichever browser this Mac has in /Applications.
#include "platform/pencere.hpp"
#include "platform/sahte_ortam.hpp"

namespace zarv::deneme {
namespace {

class DarwinGiris : public MasaustuOrtami {};

TEST_F(DarwinGiris, UyariOsascriptIle) {
    yerlestir(yolDizini_ + "/osascript", 'x');
    hataGoster("mesaj");
    const std::vector<Kayit> k = kayitlar(kayitDizini_);  // waited for: no polling
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(
        k[0].argumanlar,
        (std::vector<std::string>{"osascript", "-e",
                                  R"(display alert "Zarvelonikset" message "mesaj" as critical)"}));
}

}  // namespace
}  // namespace zarv::deneme
