// The macOS facts. Plain data, built on every platform so the Linux tests run the same logic
// over it; only the entry points (giris.cpp) choose it on macOS.
#include "platform/tablo.hpp"

namespace zarv {
namespace {

// The message becomes the text of an AppleScript string literal, where '"' would end the
// literal and '\' would start an escape; escaping both carries any text through unchanged.
std::string appleScriptDizgesi(const std::string& metin) {
    std::string sonuc;
    sonuc.reserve(metin.size());
    for (const char c : metin) {
        if (c == '"' || c == '\\') sonuc += '\\';
        sonuc += c;
    }
    return sonuc;
}

std::vector<std::string> osascriptArgumanlari(const std::string& mesaj) {
    return {"-e", "display alert \"Zarvelonikset\" message \"" + appleScriptDizgesi(mesaj) +
                      "\" as critical"};
}

}  // namespace

const PlatformTablosu& darwinTablosu() {
    static const PlatformTablosu tablo{
        {
            {AdayYeri::mutlak, "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome"},
            {AdayYeri::mutlak, "/Applications/Microsoft Edge.app/Contents/MacOS/Microsoft Edge"},
            {AdayYeri::mutlak, "/Applications/Brave Browser.app/Contents/MacOS/Brave Browser"},
            {AdayYeri::mutlak, "/Applications/Chromium.app/Contents/MacOS/Chromium"},
            // Google Chrome in the user's own Applications folder.
            {AdayYeri::evAltinda, "Applications/Google Chrome.app/Contents/MacOS/Google Chrome"},
        },
        {"", {}, {"Library", "Application Support", "Zarvelonikset", "Profil"}},
        "open",
        {{"osascript", osascriptArgumanlari, false}},
        // The host has no words of its own outside the alert: without osascript, silence.
        false,
    };
    return tablo;
}

}  // namespace zarv
