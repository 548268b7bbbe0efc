/*
 * Builds the router with the heartbeat route and a site handler under "/". That handler keeps
 * references to the tree and the file handler.
 */
#include "site/kurulum.hpp"

#include "site/site_isleyici.hpp"
#include "yasam/nabiz.hpp"

namespace zarv {

Yonlendirici yonlendiriciKur(const SiteAgaci& agac, const DosyaIsleyici& dosyalar) {
    Yonlendirici yonlendirici;
    yonlendirici.ekle(std::string(NABIZ_YOLU), nabizIsle);
    yonlendirici.ekle("/", SiteIsleyici(agac, dosyalar));
    return yonlendirici;
}

}  // namespace zarv
