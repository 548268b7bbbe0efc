// What the fuzz targets share: the router assembled over the built-in tree the way the entry
// assembles it, an answer's body as bytes, and a check that stops the run when it fails.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../destek/govde.hpp"
#include "site/agac.hpp"
#include "site/dosya_isleyici.hpp"
#include "site/gomulu.hpp"
#include "site/kurulum.hpp"
#include "sunum/cevap.hpp"

namespace zarv::fuzz {

// An abort, not an exception: libFuzzer keeps the input that failed.
#define ZORUNLU(kosul)                                                                      \
    do {                                                                                    \
        if (!(kosul)) {                                                                     \
            std::fprintf(stderr, "%s:%d: does not hold: %s\n", __FILE__, __LINE__, #kosul); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

struct Kurulum {
    SiteAgaci agac = acilmisAgac();
    DosyaIsleyici dosyalar{agac};
    Yonlendirici yonlendirici = yonlendiriciKur(agac, dosyalar);
    std::size_t enBuyukDosya = 0;

    static SiteAgaci acilmisAgac() {
        SiteAgaci agac;
        ZORUNLU(SiteAgaci::ac("site", agac) == AgacHatasi::yok);
        return agac;
    }

    Kurulum() {
        for (std::size_t i = 0; i < GOMULU_SAYI; ++i) {
            const GomuluGirdi& g = GOMULU_GIRDILER[i];
            if (g.bas != nullptr)
                enBuyukDosya = std::max(enBuyukDosya, static_cast<std::size_t>(g.son - g.bas));
        }
    }
};

inline const Kurulum& kurulum() {
    static const Kurulum k;
    return k;
}

using deneme::govdeMetni;

}  // namespace zarv::fuzz
