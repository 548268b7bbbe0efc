// An answer's body as one string, its pieces joined, for comparing with what was expected.
#pragma once

#include <string>

#include "sunum/cevap.hpp"

namespace zarv::deneme {

inline std::string govdeMetni(const Cevap& cevap) {
    const auto& g = cevap.body();
    std::string metin;
    for (const auto& p : g.parcalar)
        metin.append(p.veri ? p.veri : g.sahip.data() + p.ofset, p.uzunluk);
    return metin;
}

}  // namespace zarv::deneme
