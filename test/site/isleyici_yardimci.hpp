// Shared by the handler tests: requests written as table rows, answers flattened to the
// bytes that would go on the wire.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "destek/govde.hpp"
#include "site/agac.hpp"
#include "site/aralik.hpp"
#include "sunum/cevap.hpp"
#include "yasam/nabiz.hpp"

namespace zarv::test {

using Basliklar = std::vector<std::pair<std::string, std::string>>;
// A header the answer must carry with this value ("*": with any value), or (nullopt) must not
// carry.
using Beklenenler = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline constexpr std::nullopt_t YOK = std::nullopt;
inline constexpr const char* HERHANGI = "*";

struct Satir {
    const char* ad;  // test name: letters, digits and '_'
    http::verb yontem;
    std::string yol;  // decoded path, as the connection hands it over
    std::string sorgu;
    Basliklar istekBasliklari;
    unsigned durum;
    Beklenenler basliklar;
    std::string govde;           // exact; "{B}" stands for the multipart boundary
    Basliklar onBasliklar = {};  // set on the answer before the handler runs
};

inline std::string siniriKoy(std::string metin) {
    const std::string sinir(cokluParcaSiniri());
    for (std::size_t i = metin.find("{B}"); i != std::string::npos; i = metin.find("{B}", i))
        metin.replace(i, 3, sinir);
    return metin;
}

using deneme::govdeMetni;

// "bytes=0-0,1-1,...": `n` one-byte ranges, or `n` times "0-0" when `ayni`.
inline std::string tekBaytlar(std::size_t n, bool ayni = false) {
    std::string s = "bytes=";
    for (std::size_t i = 0; i < n; ++i) {
        const std::string k = std::to_string(ayni ? 0 : i);
        s += (i ? "," : "") + k + "-" + k;
    }
    return s;
}

// Also used while the tables are built, before any test runs: no assertions here.
inline SiteAgaci siteAgaci(std::string_view kok = "site") {
    SiteAgaci agac;
    SiteAgaci::ac(kok, agac);
    return agac;
}

// A file's bytes as the tree holds them (empty when it is missing, which fails the row).
inline std::string agacDosyasi(std::string_view ad) {
    std::string icerik;
    siteAgaci().dosyaOku(ad, icerik);
    return icerik;
}

// Runs `isleyici` on the row's request and returns the answer.
template <class Isleyici>
Cevap calistir(const Isleyici& isleyici, const Satir& s) {
    http::request_header<> bas;
    bas.method(s.yontem);
    bas.target(s.sorgu.empty() ? s.yol : s.yol + "?" + s.sorgu);
    bas.version(11);
    for (const auto& [ad, deger] : s.istekBasliklari) bas.insert(ad, deger);
    Cevap cevap;
    cevap.version(11);
    for (const auto& [ad, deger] : s.onBasliklar) cevap.set(ad, deger);
    isleyici(Istek{bas, s.yol, s.sorgu}, cevap);
    return cevap;
}

// Compares an answer with its row, and with what holds for every answer of this tree:
// no validators, and a Content-Length (when set) equal to the body's length.
inline void karsilastir(const Cevap& cevap, const Satir& s) {
    EXPECT_EQ(cevap.result_int(), s.durum);
    for (const auto& [ad, deger] : s.basliklar) {
        const auto it = cevap.find(ad);
        if (!deger) {
            EXPECT_EQ(it, cevap.end()) << ad << ": " << it->value();
        } else if (it == cevap.end()) {
            ADD_FAILURE() << "no " << ad;
        } else if (*deger != HERHANGI) {
            EXPECT_EQ(it->value(), siniriKoy(*deger)) << ad;
        }
    }
    const std::string govde = govdeMetni(cevap);
    EXPECT_EQ(govde, siniriKoy(s.govde));
    EXPECT_EQ(cevap.count(http::field::etag), 0u);
    EXPECT_EQ(cevap.count(http::field::last_modified), 0u);
    if (const auto it = cevap.find(http::field::content_length); it != cevap.end()) {
        EXPECT_EQ(it->value(), std::to_string(govde.size()));
    }
}

inline void PrintTo(const Satir& s, std::ostream* os) { *os << s.ad; }

// gtest names tests after rows.
inline std::string satirAdi(const ::testing::TestParamInfo<Satir>& bilgi) { return bilgi.param.ad; }

}  // namespace zarv::test
