// libcurl, loaded only when the probe runs. Linked in, it would load some thirty libraries
// at every start and hold megabytes, while only a launch that finds the fixed port taken
// ever needs an HTTP client.
#pragma once

#include <curl/curl.h>

namespace zarv {

struct CurlIslevleri {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_free) free;
};

// The library's functions, initialised once (no TLS: the probe speaks plain HTTP);
// nullptr when it can't be loaded. Call first on the main thread, before other threads.
const CurlIslevleri* curlYukle();

}  // namespace zarv
