// The window and alert entry points of one build, over the table that build goes by. Compiled
// once for the shipped build and once for the short-timing test build (ZARV_KISA_SURELER).
#include "platform/pencere.hpp"
#include "platform/tablo.hpp"

namespace zarv {
namespace {

#if defined(__APPLE__) && defined(ZARV_KISA_SURELER)
// The tests start the test build on a Mac that may have real browsers in /Applications. It
// starts only a `chromium` found on PATH, which the tests point at a stand-in of their own.
const PlatformTablosu& tablo() {
    static const PlatformTablosu kisa = [] {
        PlatformTablosu t = darwinTablosu();
        t.tarayicilar = {{AdayYeri::yolUzerinde, "chromium"}};
        return t;
    }();
    return kisa;
}
#elif defined(__APPLE__)
const PlatformTablosu& tablo() { return darwinTablosu(); }
#else
const PlatformTablosu& tablo() { return linuxTablosu(); }
#endif

}  // namespace

void pencereAc(const std::string& sayfaAdresi) { pencereAcTabloyla(tablo(), sayfaAdresi); }

void hataGoster(const std::string& mesaj) { hataGosterTabloyla(tablo(), mesaj); }

}  // namespace zarv
