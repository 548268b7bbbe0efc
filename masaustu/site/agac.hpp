// Read-only site tree: the built-in tree seen from its directory `site`.
// Names are relative to `site`, without a leading '/'; "." names `site` itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "site/gomulu.hpp"

namespace zarv {

enum class AgacHatasi { yok = 0, gecersizAd, bulunamadi, dizin };

const char* hataMetni(AgacHatasi hata);

// A name is "." or elements joined by single '/', none empty, "." or "..", all valid UTF-8.
bool adGecerliMi(std::string_view ad);

// One open file or directory; belongs to one request. Has its own read position.
class Tutamac {
  public:
    Tutamac() = default;

    std::string_view ad() const;  // last element of the name
    std::uint64_t boyut() const { return static_cast<std::uint64_t>(son_ - bas_); }
    bool dizinMi() const { return bas_ == nullptr; }
    std::int64_t degismeZamani() const { return 0; }  // the tree keeps no times

    // Files: copies up to `n` bytes from the position onward and advances.
    std::size_t oku(char* hedef, std::size_t n);
    // Files: the same bytes without a copy, straight from the read-only data.
    std::string_view gorunum(std::size_t n);

    enum class Nereden { bas, simdiki, son };
    // Moves the position to `ofset` counted from `nereden`; outside [0, boyut] is refused.
    bool konumla(std::int64_t ofset, Nereden nereden);
    std::uint64_t konum() const { return konum_; }

    // Directories: the entries' names in byte order.
    std::vector<std::string_view> girdiler() const;

    void kapat() { *this = Tutamac(); }

  private:
    friend class SiteAgaci;
    const GomuluGirdi* girdi_ = nullptr;
    const char* bas_ = nullptr;
    const char* son_ = nullptr;
    std::uint64_t konum_ = 0;
};

class SiteAgaci {
  public:
    // Checks only the root's name; every lookup goes through the same table.
    static AgacHatasi ac(std::string_view kok, SiteAgaci& agac);

    // The whole file as the caller's own copy.
    AgacHatasi dosyaOku(std::string_view ad, std::string& icerik) const;
    // The whole file without a copy (the data never changes while the process runs).
    AgacHatasi dosyaGorunumu(std::string_view ad, std::string_view& icerik) const;
    AgacHatasi tutamacAc(std::string_view ad, Tutamac& tutamac) const;

  private:
    AgacHatasi bul(std::string_view ad, const GomuluGirdi*& girdi) const;
    std::string kok_ = "site";
};

}  // namespace zarv
