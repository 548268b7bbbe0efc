// The host's router as the entry assembles it: the heartbeat route first, then the site
// handler over the tree and its static-file handler. Shared by the entry and the fuzz targets.
#pragma once

#include "site/agac.hpp"
#include "site/dosya_isleyici.hpp"
#include "sunum/yonlendirici.hpp"

namespace zarv {

// Both arguments must outlive the router: the site handler captures them.
Yonlendirici yonlendiriciKur(const SiteAgaci& agac, const DosyaIsleyici& dosyalar);

}  // namespace zarv
