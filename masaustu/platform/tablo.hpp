// The desktop platform as data: where browsers live, where the profile goes, which program
// opens an address and which shows an alert. One table per platform; the logic that walks a
// table (pencere.cpp) is the same for all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarv {

enum class AdayYeri {
    mutlak,       // the path as it is
    evAltinda,    // the path joined to the home directory
    yolUzerinde,  // a bare name found on PATH
};

struct TarayiciAdayi {
    AdayYeri yer;
    std::string yol;
};

// The profile lies below the directory named by `tabanDegiskeni` when that variable holds an
// absolute path, else below the home directory.
struct ProfilYeri {
    std::string tabanDegiskeni;  // empty: always below the home directory
    std::vector<std::string> tabanAlti;
    std::vector<std::string> evAlti;
};

// One alert program, found on PATH, and its arguments after argument zero.
struct UyariKomutu {
    std::string program;
    std::vector<std::string> (*argumanlar)(const std::string& mesaj);
    // The program reads its text from a file: the arguments get that file's path in place of
    // the message, so no text can ever be taken for one of its options.
    bool mesajDosyada = false;
};

struct PlatformTablosu {
    std::vector<TarayiciAdayi> tarayicilar;  // in order of preference
    ProfilYeri profil;
    std::string acici;                  // opens an address in the default browser
    std::vector<UyariKomutu> uyarilar;  // the first that starts shows the alert
    bool uyarisizStandartHata = false;  // no alert program started: message on stderr
};

// macOS: the five install places, the profile in Application Support, `open`, `osascript`.
// Built on every platform so its logic can be tried anywhere.
const PlatformTablosu& darwinTablosu();
// Linux: browsers by name on PATH, the XDG config profile, `xdg-open`, zenity and kin.
// Built only on Linux.
const PlatformTablosu& linuxTablosu();

// The profile directory for the current environment (HOME and the table's variable).
std::string profilDizini(const ProfilYeri& yer);

// The whole window and alert logic, run through a table.
void pencereAcTabloyla(const PlatformTablosu& tablo, const std::string& sayfaAdresi);
void hataGosterTabloyla(const PlatformTablosu& tablo, const std::string& mesaj);

}  // namespace zarv
