#include "platform/yoklama.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <boost/beast/core/string.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/curl_yukle.hpp"
#include "temel/metin.hpp"
#include "yasam/nabiz.hpp"
#include "yasam/sabitler.hpp"

namespace zarv {
namespace {

using std::chrono::milliseconds;

constexpr int EN_FAZLA_YONLENDIRME = 10;

// The head of the answer being read. Its status is curl's own (CURLINFO_RESPONSE_CODE); the
// Location is taken here, since curl resolves a redirect only once it has gone on into the
// body, which the probe never waits for.
struct Bas {
    const CurlIslevleri* c;
    CURL* istek;
    std::optional<std::string> konum;  // the first Location of the head
    bool tamam = false;                // a final (not 1xx) head was read to its end
};

// Called by curl once per head line. At the blank line that ends a final head the transfer is
// stopped, so no byte of a body, however long, is ever waited for.
std::size_t basSatiri(char* veri, std::size_t boyut, std::size_t adet, void* kullanici) {
    auto& bas = *static_cast<Bas*>(kullanici);
    const std::size_t uzunluk = boyut * adet;
    std::string_view satir(veri, uzunluk);
    if (satir.ends_with('\n')) satir.remove_suffix(satir.ends_with("\r\n") ? 2 : 1);
    if (satir.empty()) {
        long durum = 0;
        bas.c->easy_getinfo(bas.istek, CURLINFO_RESPONSE_CODE, &durum);
        if (durum < 200) return uzunluk;  // an interim 1xx head; the real one follows
        bas.tamam = true;
        return 0;
    }
    if (satir.starts_with("HTTP/")) {
        bas.konum.reset();  // a new head
        return uzunluk;
    }
    const std::size_t iki = satir.find(':');
    if (!bas.konum && iki != satir.npos && boost::beast::iequals(satir.substr(0, iki), "Location"))
        bas.konum = std::string(kirp(satir.substr(iki + 1)));
    return uzunluk;
}

// A body byte means the head was not caught; refuse it rather than read on.
std::size_t govde(char*, std::size_t, std::size_t, void*) { return 0; }

bool geriDonusMu(const CurlIslevleri& c, CURLU* adres) {
    char* ham = nullptr;
    if (c.url_get(adres, CURLUPART_HOST, &ham, 0) != CURLUE_OK) return false;
    std::string ad(ham);
    c.free(ham);
    if (boost::beast::iequals(ad, "localhost")) return true;
    if (ad.size() > 2 && ad.front() == '[' && ad.back() == ']') ad = ad.substr(1, ad.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, ad.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, ad.c_str(), &v6) != 1) return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

bool ayarla(const CurlIslevleri& c, CURL* istek, Bas& bas) {
    return c.easy_setopt(istek, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           c.easy_setopt(istek, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK &&
           c.easy_setopt(istek, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
           c.easy_setopt(istek, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
           c.easy_setopt(istek, CURLOPT_HEADERFUNCTION, basSatiri) == CURLE_OK &&
           c.easy_setopt(istek, CURLOPT_HEADERDATA, &bas) == CURLE_OK &&
           c.easy_setopt(istek, CURLOPT_WRITEFUNCTION, govde) == CURLE_OK;
}

// One GET within `kalan`; true when a final head arrived whole.
bool basiAl(const CurlIslevleri& c, CURL* istek, CURLU* adres, milliseconds kalan, Bas& bas) {
    char* ham = nullptr;
    if (c.url_get(adres, CURLUPART_URL, &ham, 0) != CURLUE_OK) return false;
    const std::unique_ptr<char, decltype(c.free)> url(ham, c.free);
    // An empty proxy switches off the environment's proxy variables, NO_PROXY included, for
    // loopback; any other host keeps curl's default reading of them.
    const char* vekil = geriDonusMu(c, adres) ? "" : nullptr;
    bas.tamam = false;
    bas.konum.reset();
    if (c.easy_setopt(istek, CURLOPT_URL, url.get()) != CURLE_OK ||
        c.easy_setopt(istek, CURLOPT_TIMEOUT_MS, static_cast<long>(kalan.count())) != CURLE_OK ||
        c.easy_setopt(istek, CURLOPT_PROXY, vekil) != CURLE_OK) {
        return false;
    }
    c.easy_perform(istek);  // ends in a write error when the head is caught: expected
    return bas.tamam;
}

// A redirect is one of the five statuses with a Location (RFC 9110 section 15.4).
bool yonlendirmeMi(long durum, const Bas& bas) {
    const bool kod = durum == 301 || durum == 302 || durum == 303 || durum == 307 || durum == 308;
    return kod && bas.konum && !bas.konum->empty();
}

}  // namespace

bool nabizYanitliyor(const std::string& url, milliseconds sure) {
    const auto son = std::chrono::steady_clock::now() + sure;
    const CurlIslevleri* yuklu = curlYukle();
    if (yuklu == nullptr) return false;
    const CurlIslevleri& c = *yuklu;
    const std::unique_ptr<CURL, decltype(c.easy_cleanup)> istek(c.easy_init(), c.easy_cleanup);
    const std::unique_ptr<CURLU, decltype(c.url_cleanup)> adres(c.url(), c.url_cleanup);
    Bas bas{&c, istek.get(), std::nullopt};
    if (!istek || !adres || !ayarla(c, istek.get(), bas) ||
        c.url_set(adres.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    // Redirects are followed here, not by curl, which would read a redirect's whole body.
    // One deadline covers every hop.
    for (int yonlendirmeSayisi = 0;; ++yonlendirmeSayisi) {
        const auto kalan = std::chrono::ceil<milliseconds>(son - std::chrono::steady_clock::now());
        if (kalan.count() <= 0 || !basiAl(c, istek.get(), adres.get(), kalan, bas)) return false;
        long durum = 0;
        c.easy_getinfo(istek.get(), CURLINFO_RESPONSE_CODE, &durum);
        if (!yonlendirmeMi(durum, bas)) return durum == 204;
        if (yonlendirmeSayisi == EN_FAZLA_YONLENDIRME) return false;
        // Resolved against the current address, the way curl resolves its own redirects.
        if (c.url_set(adres.get(), CURLUPART_URL, bas.konum->c_str(),
                      CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
            return false;
        }
    }
}

bool calisiyor() {
    return nabizYanitliyor(
        "http://127.0.0.1:" + std::to_string(SABIT_PORT) + std::string(NABIZ_YOLU), YOKLAMA_SURESI);
}

}  // namespace zarv
