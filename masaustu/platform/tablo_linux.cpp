// The Linux facts: browsers and alert programs by name on PATH, the XDG profile, xdg-open.
// The logic that walks them is pencere.cpp's, the same as for macOS.
#include <cctype>
#include <cstdlib>

#include "platform/tablo.hpp"

namespace zarv {
namespace {

// --no-markup: the text is shown as it is, never read as Pango markup; glued to --text= it
// can't be taken for an option either.
std::vector<std::string> zenityArgumanlari(const std::string& mesaj) {
    return {"--error", "--no-markup", "--title=Zarvelonikset", "--text=" + mesaj};
}

// The argument after --error is its value, whatever it starts with.
std::vector<std::string> kdialogArgumanlari(const std::string& mesaj) {
    return {"--title", "Zarvelonikset", "--error", mesaj};
}

// The character set of the locale that the child inherits, by the usual precedence.
bool utf8YerelMi() {
    std::string deger;
    for (const char* ad : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* d = std::getenv(ad);
        if (d != nullptr && *d != '\0') {
            deger = d;
            break;
        }
    }
    for (char& c : deger) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return deger.find("utf-8") != std::string::npos || deger.find("utf8") != std::string::npos;
}

// xmessage hands every argument to the X toolkit's option parser first, which takes any one
// equal to or abbreviating an option ("-bg", "-print", "+rv") wherever it stands, and
// "-help" prints its usage; there is no "--". Its text therefore comes from a file.
// Its widgets draw UTF-8 only with the "international" resource in a UTF-8 locale; in any
// other locale that resource blanks the text, so it is asked for only there.
std::vector<std::string> xmessageArgumanlari(const std::string& dosya) {
    std::vector<std::string> argumanlar;
    if (utf8YerelMi()) argumanlar = {"-xrm", "*international: true"};
    argumanlar.insert(argumanlar.end(), {"-center", "-file", dosya});
    return argumanlar;
}

}  // namespace

const PlatformTablosu& linuxTablosu() {
    static const PlatformTablosu tablo{
        {
            {AdayYeri::yolUzerinde, "google-chrome-stable"},
            {AdayYeri::yolUzerinde, "google-chrome"},
            {AdayYeri::yolUzerinde, "microsoft-edge-stable"},
            {AdayYeri::yolUzerinde, "microsoft-edge"},
            {AdayYeri::yolUzerinde, "brave-browser"},
            {AdayYeri::yolUzerinde, "chromium"},
            {AdayYeri::yolUzerinde, "chromium-browser"},
        },
        // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
        {"XDG_CONFIG_HOME", {"Zarvelonikset", "Profil"}, {".config", "Zarvelonikset", "Profil"}},
        "xdg-open",
        {
            {"zenity", zenityArgumanlari, false},
            {"kdialog", kdialogArgumanlari, false},
            {"xmessage", xmessageArgumanlari, true},
        },
        // A desktop without any of them still leaves the message where a terminal shows it.
        true,
    };
    return tablo;
}

}  // namespace zarv
