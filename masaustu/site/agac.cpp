/*
 * Names are looked up in the built-in table GOMULU_GIRDILER by binary search on a key made of the
 * root, a separator and the name, compared piece by piece so no key string is built. SiteAgaci
 * checks names and finds entries. Tutamac holds one entry's byte span and its own read position,
 * and serves reads, seeks and directory listings from it. A directory's entry has a null start
 * pointer. Both the lookup and the listing need the table sorted in byte order.
 */
#include "site/agac.hpp"

#include <algorithm>
#include <cstring>

#include "temel/metin.hpp"

namespace zarv {

namespace {

std::string_view yolu(const GomuluGirdi& g) { return g.yol; }

// Three-way byte comparison of `yol` against the parts of a key, without building the key.
int karsilastir(std::string_view yol, std::string_view a, std::string_view b, std::string_view c) {
    for (std::string_view parca : {a, b, c}) {
        const std::size_t n = std::min(yol.size(), parca.size());
        if (const int k = std::memcmp(yol.data(), parca.data(), n); k != 0) return k;
        if (yol.size() < parca.size()) return -1;
        yol.remove_prefix(n);
    }
    return yol.empty() ? 0 : 1;
}

// Returns the first entry not less than the key, or the table's end.
const GomuluGirdi* altSinir(std::string_view a, std::string_view b, std::string_view c) {
    const GomuluGirdi* ilk = GOMULU_GIRDILER;
    const GomuluGirdi* son = GOMULU_GIRDILER + GOMULU_SAYI;
    return std::lower_bound(
        ilk, son, 0, [&](const GomuluGirdi& g, int) { return karsilastir(g.yol, a, b, c) < 0; });
}

}  // namespace

const char* hataMetni(AgacHatasi hata) {
    switch (hata) {
        case AgacHatasi::yok:
            return "no error";
        case AgacHatasi::gecersizAd:
            return "invalid name";
        case AgacHatasi::bulunamadi:
            return "file does not exist";
        case AgacHatasi::dizin:
            return "is a directory";
    }
    return "unknown error";
}

bool adGecerliMi(std::string_view ad) {
    if (!utf8GecerliMi(ad)) return false;
    if (ad == ".") return true;
    // Empty elements are refused, so "", "a//b" and "a/" all fail.
    for (;;) {
        const std::size_t bolu = ad.find('/');
        const std::string_view oge = ad.substr(0, bolu);
        if (oge.empty() || oge == "." || oge == "..") return false;
        if (bolu == std::string_view::npos) return true;
        ad.remove_prefix(bolu + 1);
    }
}

AgacHatasi SiteAgaci::ac(std::string_view kok, SiteAgaci& agac) {
    // The root must be a real path; "." has meaning only relative to it.
    if (!adGecerliMi(kok) || kok == ".") return AgacHatasi::gecersizAd;
    agac.kok_ = std::string(kok);
    return AgacHatasi::yok;
}

AgacHatasi SiteAgaci::bul(std::string_view ad, const GomuluGirdi*& girdi) const {
    if (!adGecerliMi(ad)) return AgacHatasi::gecersizAd;
    const bool kokMu = ad == ".";
    const std::string_view ayrac = kokMu ? "" : "/";
    // With both the separator and the name empty, the key is the root itself, which finds the root
    // directory's own entry.
    if (kokMu) ad = "";
    const GomuluGirdi* g = altSinir(kok_, ayrac, ad);
    // The lower bound is only where the key would be; it names an entry only when it compares
    // equal.
    if (g == GOMULU_GIRDILER + GOMULU_SAYI || karsilastir(g->yol, kok_, ayrac, ad) != 0)
        return AgacHatasi::bulunamadi;
    girdi = g;
    return AgacHatasi::yok;
}

AgacHatasi SiteAgaci::dosyaGorunumu(std::string_view ad, std::string_view& icerik) const {
    const GomuluGirdi* g = nullptr;
    if (const AgacHatasi h = bul(ad, g); h != AgacHatasi::yok) return h;
    if (g->bas == nullptr) return AgacHatasi::dizin;
    icerik = std::string_view(g->bas, static_cast<std::size_t>(g->son - g->bas));
    return AgacHatasi::yok;
}

AgacHatasi SiteAgaci::dosyaOku(std::string_view ad, std::string& icerik) const {
    std::string_view gorunum;
    const AgacHatasi h = dosyaGorunumu(ad, gorunum);
    if (h == AgacHatasi::yok) icerik.assign(gorunum);
    return h;
}

AgacHatasi SiteAgaci::tutamacAc(std::string_view ad, Tutamac& tutamac) const {
    const GomuluGirdi* g = nullptr;
    if (const AgacHatasi h = bul(ad, g); h != AgacHatasi::yok) return h;
    tutamac = Tutamac();
    tutamac.girdi_ = g;
    tutamac.bas_ = g->bas;
    tutamac.son_ = g->son;
    return AgacHatasi::yok;
}

std::string_view Tutamac::ad() const {
    if (girdi_ == nullptr) return {};
    const std::string_view yol = yolu(*girdi_);
    const std::size_t bolu = yol.rfind('/');
    return bolu == std::string_view::npos ? yol : yol.substr(bolu + 1);
}

std::string_view Tutamac::gorunum(std::size_t n) {
    if (dizinMi()) return {};
    // konum_ stays within [0, boyut] because konumla refuses anything outside and this method
    // clamps to `kalan`, so the subtraction cannot wrap.
    const std::size_t kalan = static_cast<std::size_t>(boyut() - konum_);
    const std::string_view v(bas_ + konum_, std::min(n, kalan));
    konum_ += v.size();
    return v;
}

std::size_t Tutamac::oku(char* hedef, std::size_t n) {
    const std::string_view v = gorunum(n);
    if (!v.empty()) std::memcpy(hedef, v.data(), v.size());
    return v.size();
}

bool Tutamac::konumla(std::int64_t ofset, Nereden nereden) {
    if (dizinMi() || girdi_ == nullptr) return false;
    const std::int64_t boy = static_cast<std::int64_t>(boyut());
    const std::int64_t taban = nereden == Nereden::bas       ? 0
                               : nereden == Nereden::simdiki ? static_cast<std::int64_t>(konum_)
                                                             : boy;
    // Both operands lie in [0, boy] or are caller-given; compare before adding to avoid overflow.
    if (ofset < -taban || ofset > boy - taban) return false;
    konum_ = static_cast<std::uint64_t>(taban + ofset);
    return true;
}

std::vector<std::string_view> Tutamac::girdiler() const {
    std::vector<std::string_view> adlar;
    if (girdi_ == nullptr || !dizinMi()) return adlar;
    const std::string_view onek = yolu(*girdi_);
    // Entries under `onek` sort together just after it. The scan stops at the first path outside,
    // and it keeps only direct children: "site/css" lists "a.css" but not "img/x.png".
    for (const GomuluGirdi* g = altSinir(onek, "/", ""); g != GOMULU_GIRDILER + GOMULU_SAYI; ++g) {
        std::string_view yol = g->yol;
        if (yol.size() <= onek.size() || !yol.starts_with(onek) || yol[onek.size()] != '/') break;
        yol.remove_prefix(onek.size() + 1);
        if (yol.find('/') == std::string_view::npos) adlar.push_back(yol);
    }
    return adlar;
}

}  // namespace zarv
