#include "site/site_isleyici.hpp"

#include <string>

#include "temel/yol.hpp"
#include "yasam/nabiz.hpp"

namespace zarv {

namespace {

constexpr std::string_view DIZIN_SAYFASI = "index.html";
constexpr std::string_view SAYFA_UZANTISI = ".html";
constexpr std::string_view BETIK_UZANTISI = ".js";
constexpr std::string_view BULUNAMADI_SAYFASI = "404.html";
constexpr std::string_view GOVDE_KAPANISI = "</body>";
constexpr std::string_view SAYFA_TURU = "text/html; charset=utf-8";
constexpr std::string_view BETIK_TURU = "text/javascript; charset=utf-8";

void sayfaGonder(const SiteAgaci& agac, std::string_view ad, Cevap& cevap) {
    // The tree never changes while the process runs, so the page is viewed in place: the
    // body is three pieces (before the tag, the script, the rest), the same bytes as a copy
    // with the script put in, without the copy.
    std::string_view icerik;
    http::status durum = http::status::ok;
    if (agac.dosyaGorunumu(ad, icerik) != AgacHatasi::yok) {
        durum = http::status::not_found;
        if (agac.dosyaGorunumu(BULUNAMADI_SAYFASI, icerik) != AgacHatasi::yok) icerik = {};
    }
    // A plain byte search for the last tag, wherever it stands; no tag: the script goes last.
    std::size_t yer = icerik.rfind(GOVDE_KAPANISI);
    if (yer == std::string_view::npos) yer = icerik.size();

    cevap.result(durum);
    cevap.set(http::field::content_type, SAYFA_TURU);
    cevap.set(http::field::cache_control, "no-cache");
    auto& govde = cevap.body();
    govde.temizle();
    govde.ekle(icerik.substr(0, yer));
    govde.ekle(NABIZ_BETIGI);
    govde.ekle(icerik.substr(yer));
}

}  // namespace

void SiteIsleyici::operator()(const Istek& istek, Cevap& cevap) const {
    std::string_view yol = istek.yol;
    std::string dizinSayfasi;
    if (!yol.empty() && yol.back() == '/') {
        dizinSayfasi.append(yol).append(DIZIN_SAYFASI);
        yol = dizinSayfasi;
    }
    // Whether it is a page is decided on the name that is opened: escaped dot elements
    // ("/index.html/%2e") would otherwise reach a page's file without its heartbeat script.
    // Case-sensitive on purpose: the tree's names are lower case, and "/X.HTML" is no page.
    const std::string ad = agacAdi(yol);
    if (ad.ends_with(SAYFA_UZANTISI)) return sayfaGonder(agac_, ad, cevap);
    // The static-file handler keeps a type already set, and replaces it when it answers 404.
    if (yol.ends_with(BETIK_UZANTISI)) cevap.set(http::field::content_type, BETIK_TURU);
    dosyalar_(istek, cevap, ad);  // the same path, so the same name
}

}  // namespace zarv
