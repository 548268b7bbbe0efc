/*
 * Turns a request head's target into a decoded path and a raw query. It answers 301 when the raw
 * path is not in clean form, and otherwise runs the first route whose path equals the decoded one,
 * falling back to the first "/" route. hedefCoz does the splitting and calls coz only when a '%'
 * is present. yonlendir runs hedefCoz, then istekYoluTemizMi, and only after both looks at
 * rotalar_, which keeps routes in the order ekle added them.
 */
#include "sunum/yonlendirici.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>

#include "temel/yol.hpp"

namespace zarv {

namespace urls = boost::urls;

namespace {

// False when Boost.URL rejects the percent-escapes; on success cozulmus holds only the decoded
// bytes, since it is cleared first.
bool coz(std::string_view ham, std::string& cozulmus) {
    auto pct = urls::make_pct_string_view(ham);
    if (!pct) return false;
    cozulmus.clear();
    cozulmus.reserve(pct->decoded_size());
    pct->decode({}, urls::string_token::assign_to(cozulmus));
    return true;
}

}  // namespace

bool hedefCoz(std::string_view hedef, bool connectMi, Hedef& cozum) {
    cozum = {};
    if (hedef.empty()) return false;
    if (hedef.front() != '/') {
        if (connectMi) return true;  // authority-form: no path to route
        auto mutlak = urls::parse_absolute_uri(hedef);
        if (!mutlak) return false;
        hedef = mutlak->encoded_resource();  // path and query of a proxy-style target
        if (hedef.empty()) return true;
    }
    // Only the first '?' splits: "/a%20b?x=1?y" gives hamYol "/a%20b", hamSorgu "x=1?y" and yol
    // "/a b".
    const std::size_t soru = hedef.find('?');
    cozum.hamYol = hedef.substr(0, soru);
    if (soru != std::string_view::npos) cozum.hamSorgu = hedef.substr(soru + 1);
    if (cozum.hamYol.find('%') == std::string_view::npos) {
        cozum.yol.assign(cozum.hamYol);  // nothing to decode
        return true;
    }
    return coz(cozum.hamYol, cozum.yol);
}

void Yonlendirici::ekle(std::string yol, Isleyici isleyici) {
    rotalar_.push_back({std::move(yol), std::move(isleyici)});
}

void Yonlendirici::yonlendir(const http::request_header<>& bas, Cevap& cevap) const {
    const bool connectMi = bas.method() == http::verb::connect;
    Hedef hedef;
    if (!hedefCoz(bas.target(), connectMi, hedef)) {
        duzMetinCevabi(cevap, http::status::bad_request, "400 Bad Request\n");
        // The 400 is marked as the last response of the connection.
        cevap.keep_alive(false);
        return;
    }
    // A CONNECT target leaves the decoded path empty, so it can reach only a "/" route.
    if (!connectMi) {
        // Checked on the raw path, so escaped dots pass and are resolved by the handlers.
        if (!istekYoluTemizMi(hedef.hamYol)) {
            // Example: "//index.html?q=1" redirects to "/index.html?q=1"; the query is appended
            // undecoded.
            std::string konum = istekYoluTemizle(hedef.hamYol);
            if (!hedef.hamSorgu.empty()) konum.append("?").append(hedef.hamSorgu);
            cevap.result(http::status::moved_permanently);
            cevap.set(http::field::location, konum);
            return;
        }
    }
    const Istek istek{bas, hedef.yol, hedef.hamSorgu};
    const Rota* secilen = nullptr;
    for (const Rota& r : rotalar_) {
        if (r.yol == hedef.yol) {
            secilen = &r;
            break;
        }
        // The first "/" route is held as the fallback until an exact match replaces it and ends
        // the scan.
        if (r.yol == "/" && secilen == nullptr) secilen = &r;
    }
    if (secilen == nullptr) {
        duzMetinCevabi(cevap, http::status::not_found, "404 page not found\n");
        return;
    }
    secilen->isleyici(istek, cevap);
}

}  // namespace zarv
