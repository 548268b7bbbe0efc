// The framing decisions on their own: versions, over-long heads, transfer codings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sunum/cerceve.hpp"

using namespace zarv;

namespace {

// A run of CR and LF bytes at the very start is counted in any order ("\n\r\r\n" gives 4).
// Anything else there, even a space, gives 0.
TEST(Cerceve, BosSatirlar) {
    EXPECT_EQ(bosSatirUzunlugu(""), 0u);
    EXPECT_EQ(bosSatirUzunlugu("GET"), 0u);
    EXPECT_EQ(bosSatirUzunlugu("\r\n\r\nGET"), 4u);
    EXPECT_EQ(bosSatirUzunlugu("\n\r\r\n"), 4u);
    EXPECT_EQ(bosSatirUzunlugu(" \r\n"), 0u);
}

// Only versions the ordinary parser refuses get a decision here, so 1.0 and 1.1 come back bozuk.
// For an accepted 1.x line, kucukRakam is the index of the minor digit: in "GET / HTTP/1.2", "GET
// / HTTP/1." is 13 bytes, so it is 13. A line with no line end yet is eksik.
TEST(Cerceve, SurumIncelemesi) {
    struct Durum {
        std::string bas;
        SurumKarari karar;
        std::size_t kucukRakam;
    };
    const std::vector<Durum> durumlar = {
        {"GET / HTTP/1.2\r\nHost: x\r\n\r\n", SurumKarari::birBir, 13},
        {"OPTIONS * HTTP/1.9\r\n\r\n", SurumKarari::birBir, 17},
        {"GET / HTTP/2.0\r\n\r\n", SurumKarari::desteklenmiyor, 0},
        {"GET / HTTP/0.9\r\n\r\n", SurumKarari::desteklenmiyor, 0},
        {"GET / HTTP/1.1 \r\n\r\n", SurumKarari::bozuk, 0},  // space before the line end
        {"GET / HTTP/1.1\r\n\r\n", SurumKarari::bozuk, 0},   // refused for something else
        {"GET / HTTP/1.0\r\n\r\n", SurumKarari::bozuk, 0},
        {"GET / HTTP/1.10\r\n\r\n", SurumKarari::bozuk, 0},
        {"GET / http/2.0\r\n\r\n", SurumKarari::bozuk, 0},
        {"GET HTTP/2.0\r\n\r\n", SurumKarari::bozuk, 0},    // no target
        {" / HTTP/2.0\r\n\r\n", SurumKarari::bozuk, 0},     // no method
        {"G(T / HTTP/2.0\r\n\r\n", SurumKarari::bozuk, 0},  // no token
        {"GET / HTTP/2.0", SurumKarari::eksik, 0},          // no line end yet
        {"GET / HTTP/1.2", SurumKarari::eksik, 0},
    };
    for (const auto& d : durumlar) {
        const SurumIncelemesi s = surumIncele(d.bas);
        EXPECT_EQ(s.karar, d.karar) << d.bas;
        // kucukRakam is checked only for birBir rows. Other rows carry 0 there, which is never
        // compared.
        if (d.karar == SurumKarari::birBir) {
            EXPECT_EQ(s.kucukRakam, d.kucukRakam) << d.bas;
        }
    }
}

// With a limit of 64, the status depends on where the cut falls. A cut inside the target gives
// uri_too_long and a cut inside the fields gives request_header_fields_too_large. A first line
// with no valid method token gives bad_request. A bare LF ends the request line just as CRLF does.
TEST(Cerceve, BasSiniri) {
    const std::string uzun(100, 'a');
    struct Durum {
        std::string bas;
        http::status durum;
    };
    const std::vector<Durum> durumlar = {
        {"GET /" + uzun, http::status::uri_too_long},
        {"M-SEARCH *" + uzun, http::status::uri_too_long},
        {"GET / HTTP/1.1\r\nX: " + uzun, http::status::request_header_fields_too_large},
        {"GET / HTTP/1.1\nX: " + uzun, http::status::request_header_fields_too_large},
        {uzun, http::status::bad_request},
        {" /" + uzun, http::status::bad_request},
        {"G\"T /" + uzun, http::status::bad_request},
    };
    for (const auto& d : durumlar) EXPECT_EQ(basSiniriDurumu(d.bas, 64), d.durum) << d.bas;
    // Only the bytes within the limit count: a line end after it is too late.
    EXPECT_EQ(basSiniriDurumu("GET /" + uzun + "\r\n", 64), http::status::uri_too_long);
}

// surum 11 and 10 stand for HTTP/1.1 and 1.0. Only a lone chunked under 1.1 is accepted, matched
// without regard to case or surrounding spaces, and empty list elements are skipped. A coding
// before chunked is bilinmiyor. Parameters, repeats, identity and chunked under 1.0 are bozuk.
TEST(Cerceve, AktarimKodlamasi) {
    struct Durum {
        std::vector<std::string> degerler;  // one Transfer-Encoding line each
        unsigned surum;
        bool parcali;  // what the parser found
        AktarimKarari karar;
    };
    const std::vector<Durum> durumlar = {
        {{}, 11, false, AktarimKarari::kodlamasiz},
        {{}, 10, false, AktarimKarari::kodlamasiz},
        {{"chunked"}, 11, true, AktarimKarari::parcali},
        {{"Chunked"}, 11, true, AktarimKarari::parcali},
        {{" chunked "}, 11, true, AktarimKarari::parcali},
        {{"chunked"}, 10, true, AktarimKarari::bozuk},
        {{"gzip"}, 11, false, AktarimKarari::bozuk},
        {{"identity"}, 11, false, AktarimKarari::bozuk},
        {{"chunked, identity"}, 11, false, AktarimKarari::bozuk},
        {{"chunked, chunked"}, 11, false, AktarimKarari::bozuk},
        {{""}, 11, false, AktarimKarari::bozuk},
        {{"chunked;x=1"}, 11, true, AktarimKarari::bozuk},
        {{"gzip, chunked"}, 11, true, AktarimKarari::bilinmiyor},
        {{"gzip", "chunked"}, 11, true, AktarimKarari::bilinmiyor},
        {{",chunked,"}, 11, true, AktarimKarari::parcali},
    };
    for (const auto& d : durumlar) {
        // Each value is inserted as its own Transfer-Encoding field. The label shows the split in
        // failure output, e.g. "[gzip][chunked]" against "[gzip, chunked]".
        http::fields alanlar;
        std::string ad;
        for (const auto& deger : d.degerler) {
            alanlar.insert(http::field::transfer_encoding, deger);
            ad += "[" + deger + "]";
        }
        EXPECT_EQ(aktarimIncele(alanlar, d.surum, d.parcali), d.karar) << ad << " " << d.surum;
    }
}

}  // namespace
