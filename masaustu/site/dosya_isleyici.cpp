#include "site/dosya_isleyici.hpp"

#include "site/aralik.hpp"
#include "site/icerik_turu.hpp"
#include "site/onkosul.hpp"
#include "temel/yol.hpp"

namespace zarv {

namespace {

constexpr std::string_view BULUNAMADI_METNI = "404 page not found\n";
constexpr std::string_view SUNUCU_HATASI_METNI = "500 Internal Server Error\n";
constexpr std::string_view KARSILANAMAZ_METNI = "416 Requested Range Not Satisfiable\n";

// An answer without content: no content type either, not even one set before.
void bosYaz(Cevap& cevap, http::status durum) {
    cevap.result(durum);
    cevap.erase(http::field::content_type);
    cevap.body().temizle();
}

// The status for a name the tree would not open. An invalid name is a server error, unless
// one of its leading elements names a file: then nothing below it can exist, and the answer
// is the same 404 as for any missing file.
http::status acmaHatasiDurumu(const SiteAgaci& agac, std::string_view ad, AgacHatasi hata) {
    if (hata == AgacHatasi::bulunamadi) return http::status::not_found;
    for (std::size_t bolu = ad.find('/'); bolu != std::string_view::npos;
         bolu = ad.find('/', bolu + 1)) {
        Tutamac onek;
        if (agac.tutamacAc(ad.substr(0, bolu), onek) != AgacHatasi::yok)
            return http::status::internal_server_error;
        if (!onek.dizinMi()) return http::status::not_found;
    }
    return http::status::internal_server_error;
}

// A relative reference to the directory with its closing '/', right whatever prefix the
// site is served under; the query goes along as it came. The last element is the directory's
// own name (the embedder admits only a-z 0-9 - . @), "." or "..": safe in a reference as is.
void dizineYonlendir(const Istek& istek, Cevap& cevap) {
    const std::size_t bolu = istek.yol.rfind('/');
    std::string adres(bolu == std::string_view::npos ? istek.yol : istek.yol.substr(bolu + 1));
    adres += '/';
    if (!istek.hamSorgu.empty()) {
        adres += '?';
        adres += istek.hamSorgu;
    }
    bosYaz(cevap, http::status::moved_permanently);
    cevap.set(http::field::location, adres);
}

// Which part of the file to send: what the Range asks, unless an If-Range voids it.
AralikCozumu aralikSec(const http::request_header<>& bas, std::uint64_t boyut) {
    // Range is no list: more than one line of it is as malformed as a bad value.
    if (bas.count(http::field::range) != 1) return {};
    if (!aralikKosuluTutar(alanDegeri(bas, http::field::if_range))) return {};
    return aralikCoz(bas[http::field::range], boyut);
}

void dosyaGonder(const Istek& istek, Cevap& cevap, Tutamac& dosya) {
    const auto& bas = istek.bas;
    switch (onkosulDegerlendir(bas.method(), alanDegeri(bas, http::field::if_match),
                               alanDegeri(bas, http::field::if_none_match))) {
        case OnkosulKarari::basarisiz:
            return bosYaz(cevap, http::status::precondition_failed);
        case OnkosulKarari::degismedi:
            return bosYaz(cevap, http::status::not_modified);
        case OnkosulKarari::devam:
            break;
    }
    if (cevap.find(http::field::content_type) == cevap.end())
        cevap.set(http::field::content_type, icerikTuru(dosya.ad()));
    const std::uint64_t boyut = dosya.boyut();
    // Every piece is cut out of the read-only data through the handle, never copied.
    const auto parca = [&dosya](const Aralik& a) {
        dosya.konumla(static_cast<std::int64_t>(a.bas), Tutamac::Nereden::bas);
        return dosya.gorunum(static_cast<std::size_t>(a.uzunluk));
    };

    auto& govde = cevap.body();
    govde.temizle();
    const AralikCozumu cozum = aralikSec(bas, boyut);
    if (cozum.karar == AralikKarari::karsilanamaz) {
        duzMetinCevabi(cevap, http::status::range_not_satisfiable, KARSILANAMAZ_METNI);
        cevap.set(http::field::content_range, "bytes */" + std::to_string(boyut));
        return;
    }
    if (cozum.karar == AralikKarari::yoksay) {
        cevap.result(http::status::ok);
        govde.ekle(dosya.gorunum(static_cast<std::size_t>(boyut)));
    } else if (cozum.araliklar.size() == 1) {
        cevap.result(http::status::partial_content);
        cevap.set(http::field::content_range, icerikAraligi(cozum.araliklar[0], boyut));
        govde.ekle(parca(cozum.araliklar[0]));
    } else {
        const std::string tur(cevap[http::field::content_type]);  // each part's own type
        const std::string_view sinir = cokluParcaSiniri();
        cevap.result(http::status::partial_content);
        cevap.set(http::field::content_type,
                  "multipart/byteranges; boundary=" + std::string(sinir));
        cokluParcaYaz(govde, cozum.araliklar, boyut, tur, sinir, parca);
    }
    cevap.set(http::field::accept_ranges, "bytes");
    cevap.content_length(ParcaGovde::size(govde));
}

}  // namespace

void DosyaIsleyici::operator()(const Istek& istek, Cevap& cevap) const {
    (*this)(istek, cevap, agacAdi(istek.yol));
}

void DosyaIsleyici::operator()(const Istek& istek, Cevap& cevap, std::string_view ad) const {
    Tutamac dosya;
    if (const AgacHatasi hata = agac_.tutamacAc(ad, dosya); hata != AgacHatasi::yok) {
        const http::status durum = acmaHatasiDurumu(agac_, ad, hata);
        duzMetinCevabi(cevap, durum,
                       durum == http::status::not_found ? BULUNAMADI_METNI : SUNUCU_HATASI_METNI);
        return;
    }
    const bool bolumleBiter = istek.yol.empty() || istek.yol.back() == '/';
    if (dosya.dizinMi() && !bolumleBiter) return dizineYonlendir(istek, cevap);
    // Directories are never listed, and a file named as a directory is no address of it.
    if (dosya.dizinMi() || bolumleBiter)
        return duzMetinCevabi(cevap, http::status::not_found, BULUNAMADI_METNI);
    dosyaGonder(istek, cevap, dosya);
}

}  // namespace zarv
