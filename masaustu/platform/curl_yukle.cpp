#include "platform/curl_yukle.hpp"

#include <dlfcn.h>

namespace zarv {

namespace {

#ifdef __APPLE__
// By its full path: macOS before 13 looks for a bare name in the working directory first.
constexpr const char* CURL_KUTUPHANESI = "/usr/lib/libcurl.4.dylib";
#else
constexpr const char* CURL_KUTUPHANESI = "libcurl.so.4";
#endif

template <class T>
bool bagla(void* kutuphane, const char* ad, T& islev) {
    islev = reinterpret_cast<T>(::dlsym(kutuphane, ad));
    return islev != nullptr;
}

const CurlIslevleri* yukle() {
    static CurlIslevleri c;
    void* k = ::dlopen(CURL_KUTUPHANESI, RTLD_NOW | RTLD_LOCAL);
    if (k == nullptr) return nullptr;
    const bool tamam =
        bagla(k, "curl_global_init", c.global_init) && bagla(k, "curl_easy_init", c.easy_init) &&
        bagla(k, "curl_easy_setopt", c.easy_setopt) &&
        bagla(k, "curl_easy_perform", c.easy_perform) &&
        bagla(k, "curl_easy_getinfo", c.easy_getinfo) &&
        bagla(k, "curl_easy_cleanup", c.easy_cleanup) && bagla(k, "curl_url", c.url) &&
        bagla(k, "curl_url_set", c.url_set) && bagla(k, "curl_url_get", c.url_get) &&
        bagla(k, "curl_url_cleanup", c.url_cleanup) && bagla(k, "curl_free", c.free);
    if (!tamam || c.global_init(CURL_GLOBAL_NOTHING) != CURLE_OK) return nullptr;
    return &c;  // the library stays loaded for the life of the process
}

}  // namespace

const CurlIslevleri* curlYukle() {
    static const CurlIslevleri* const c = yukle();
    return c;
}

}  // namespace zarv
