// Byte ranges (RFC 9110 section 14): what a Range header asks of a representation, and the
// multipart/byteranges layout of an answer with several ranges.
#pragma once

#include <boost/container/static_vector.hpp>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "sunum/cevap.hpp"

namespace zarv {

// A request with more ranges than this gets the whole representation: the work and the
// answer stay bounded whatever the header holds.
inline constexpr std::size_t EN_COK_ARALIK = 32;

struct Aralik {
    std::uint64_t bas;      // first byte
    std::uint64_t uzunluk;  // never 0

    bool operator==(const Aralik&) const = default;
};

enum class AralikKarari {
    yoksay,        // send the whole representation with 200
    karsilanamaz,  // 416: no range overlaps the representation
    araliklar,     // 206 with the ranges found
};

struct AralikCozumu {
    AralikKarari karar = AralikKarari::yoksay;
    boost::container::static_vector<Aralik, EN_COK_ARALIK> araliklar;
};

// Decides a Range header value for a representation of `boyut` bytes. Ignored: an empty
// header, another unit, bad syntax, an empty representation, more than EN_COK_ARALIK
// ranges, or ranges adding up to more than the representation. Ranges that start at or past
// the end (and suffixes of 0) are skipped; when only such remain, it is unsatisfiable.
AralikCozumu aralikCoz(std::string_view baslik, std::uint64_t boyut);

// The Content-Range value of one range: "bytes 0-4/17".
std::string icerikAraligi(const Aralik& aralik, std::uint64_t boyut);

// The multipart boundary: random, made once per process, never derived from a request.
std::string_view cokluParcaSiniri();

// Writes a multipart/byteranges body into `govde`: each part's head is owned text, its data
// the piece that `veri` gives for the range (taken as is, not copied). The body's length is
// the sum of its pieces, so the layout is counted by the same code that writes it.
void cokluParcaYaz(ParcaGovde::value_type& govde, std::span<const Aralik> araliklar,
                   std::uint64_t boyut, std::string_view icerikTuru, std::string_view sinir,
                   const std::function<std::string_view(const Aralik&)>& veri);

}  // namespace zarv
