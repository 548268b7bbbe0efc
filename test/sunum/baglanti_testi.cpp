// A connection as a client sees it, in process: raw request bytes in, answers out, over the
// test stream. Framing (bodies, chunks, trailers, Transfer-Encoding, versions, empty lines),
// keep-alive and pipelining, 100-continue, the head deadline and the bounds on memory.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "destek/baglanti_duzenegi.hpp"
#include "site/kurulum.hpp"
#include "yasam/nabiz.hpp"

using namespace zarv;
using namespace zarv::deneme;
using namespace std::chrono_literals;

namespace {

// The router over the fixture tree, as the entry assembles it.
struct Site {
    SiteAgaci agac = [] {
        SiteAgaci a;
        SiteAgaci::ac("site", a);
        return a;
    }();
    DosyaIsleyici dosyalar{agac};
    Yonlendirici yonlendirici = yonlendiriciKur(agac, dosyalar);
};

const Yonlendirici& yonlendirici() {
    static const Site site;
    return site.yonlendirici;
}

const std::string NABIZ = "GET /__nabiz HTTP/1.1\r\nHost: x\r\n\r\n";

std::string parcaliPost(const std::string& govde) {
    return "POST /__nabiz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + govde;
}

using Alanlar = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Satir {
    const char* ad;
    std::string istek;
    std::vector<unsigned> durumlar;  // the answers, interim ones included, in order
    bool kapanir;                    // the server ends the connection after them
    Alanlar sonAlanlar = {};         // fields of the last answer (nullopt: absent)
    unsigned sonSurum = 11;          // its version
};

void PrintTo(const Satir& s, std::ostream* os) { *os << s.ad; }

class BaglantiTablosu : public ::testing::TestWithParam<Satir> {};

TEST_P(BaglantiTablosu, Yanitlar) {
    const Satir& s = GetParam();
    Duzenek d(yonlendirici());
    d.gonder(s.istek);
    const auto yanitlar = yanitlariAyir(d.al());
    ASSERT_TRUE(yanitlar.has_value()) << "not a sequence of whole answers";
    std::vector<unsigned> durumlar;
    for (const auto& y : *yanitlar) durumlar.push_back(y.durum);
    EXPECT_EQ(durumlar, s.durumlar);
    EXPECT_EQ(d.bitti(), s.kapanir);
    if (yanitlar->empty()) return;
    const AlinanYanit& son = yanitlar->back();
    EXPECT_EQ(son.surum, s.sonSurum);
    for (const auto& [ad, deger] : s.sonAlanlar) {
        const auto it = son.alanlar.find(ad);
        if (!deger) {
            EXPECT_EQ(it, son.alanlar.end()) << ad;
        } else {
            ASSERT_NE(it, son.alanlar.end()) << ad;
            EXPECT_EQ(it->value(), *deger) << ad;
        }
    }
    if (son.durum >= 400 && s.kapanir) {
        EXPECT_EQ(son.alanlar["Connection"], "close");
    }
}

const std::string UZUN(20000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cerceve, BaglantiTablosu,
    ::testing::Values(
        // Keep-alive, pipelining and bodies nobody reads.
        Satir{"ArdArda", NABIZ + "GET /yok.html HTTP/1.1\r\n\r\n" + NABIZ, {204, 404, 204}, false},
        Satir{"KapatIstegi",
              "GET /__nabiz HTTP/1.1\r\nConnection: close\r\n\r\n" + NABIZ,
              {204},
              true,
              {{"Connection", "close"}}},
        Satir{"UzunlukluGovdeAtilir",
              "POST /__nabiz HTTP/1.1\r\nContent-Length: 22\r\n\r\nGET /yok.html HTTP/1.1" + NABIZ,
              {204, 204},
              false},
        Satir{"ParcaliGovdeAtilir",
              parcaliPost("5\r\nGET /\r\n3;ad=\"d\"\r\nabc\r\n0\r\n\r\n") + NABIZ,
              {204, 204},
              false},
        Satir{"SonekliParcaliGovde",
              parcaliPost("3\r\nabc\r\n0\r\nX-Son: 1\r\nY: 2\r\n\r\n") + NABIZ,
              {204, 204},
              false},
        // Lines and trailers are bounded by the head limit: 400, not memory.
        Satir{"SonsuzParcaUzantisi", parcaliPost("1;" + UZUN), {400}, true},
        Satir{"SonsuzParcaBoyu",
              parcaliPost(std::string(20000, '0') + "1\r\na\r\n0\r\n\r\n"),
              {400},
              true},
        Satir{"SonsuzSonek", parcaliPost("0\r\nX-Son: " + UZUN), {400}, true},
        Satir{"CokSonek",
              parcaliPost("0\r\n" +
                          [] {
                              std::string s;
                              for (int i = 0; i < 2000; ++i) s += "X: 12\r\n";
                              return s;
                          }()),
              {400},
              true},
        // A malformed chunked body gets 400 before the close.
        Satir{"BozukOnaltilik", parcaliPost("zz\r\n"), {400}, true},
        Satir{"VeriSonundaCrlfYok", parcaliPost("3\r\nabcX\r\n0\r\n\r\n"), {400}, true},
        Satir{"EksiBoy", parcaliPost("-1\r\na\r\n0\r\n\r\n"), {400}, true},
        Satir{"TasanBoy", parcaliPost("10000000000000000\r\n"), {400}, true},
        // Transfer-Encoding overrides Content-Length; a final coding other than chunked
        // leaves the length unknown.
        Satir{"GzipKodlamasi",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n" + NABIZ,
              {400},
              true},
        Satir{"ParcaliSonraKimlik",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n",
              {400},
              true},
        Satir{"KimlikKodlamasi",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n" + NABIZ,
              {400},
              true},
        Satir{"KodlamaVeUzunluk",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: gzip\r\nContent-Length: 35\r\n\r\n" +
                  NABIZ,
              {400},
              true},
        Satir{"UzunlukVeParcali",
              "POST /__nabiz HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
              {400},
              true},
        Satir{"IkiKezParcali",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n",
              {400},
              true},
        Satir{"BozukKodlamaListesi",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: chunked;x=1\r\n\r\n0\r\n\r\n",
              {400},
              true},
        Satir{"BilinmeyenKodlama",
              "POST /__nabiz HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
              {501},
              true},
        Satir{"Http10Parcali",
              "POST /__nabiz HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
              {400},
              true},
        // HTTP/1.0: closed by default, kept open when asked, and told so.
        Satir{"Http10Kapanir",
              "GET /__nabiz HTTP/1.0\r\n\r\n" + NABIZ,
              {204},
              true,
              {{"Connection", std::nullopt}},
              10},
        Satir{"Http10AcikKalir",
              "GET /__nabiz HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"
              "GET /index.html HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
              {204, 200},
              false,
              {{"Connection", "keep-alive"}},
              10},
        // Versions: any 1.x is served as 1.1; another major version is not supported.
        Satir{"Http12", "GET /__nabiz HTTP/1.2\r\n\r\n" + NABIZ, {204, 204}, false},
        Satir{
            "Http19KapatIstegi", "GET /__nabiz HTTP/1.9\r\nConnection: close\r\n\r\n", {204}, true},
        Satir{"Http20", "GET /__nabiz HTTP/2.0\r\n\r\n", {505}, true},
        Satir{"Http09", "GET /__nabiz HTTP/0.9\r\n\r\n", {505}, true},
        Satir{"Http99", "GET /index.html HTTP/9.9\r\n\r\n", {505}, true},
        Satir{"SurumKucukHarf", "GET /__nabiz http/1.1\r\n\r\n", {400}, true},
        Satir{"SurumIkiHane", "GET /__nabiz HTTP/1.10\r\n\r\n", {400}, true},
        Satir{"SurumHedefsiz", "GET HTTP/2.0\r\n\r\n", {400}, true},
        // Empty lines before a request line are skipped, also the CRLF after a body.
        Satir{"OncekiBosSatirlar", "\r\n\r\n\n" + NABIZ, {204}, false},
        Satir{"GovdedenSonraCrlf",
              "POST /__nabiz HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc\r\n" + NABIZ,
              {204, 204},
              false},
        // Over-long heads: the target (414), the fields (431), neither (400).
        Satir{"UzunHedef", "GET /" + UZUN + " HTTP/1.1\r\n\r\n", {414}, true},
        Satir{"UzunAlan", "GET / HTTP/1.1\r\nX-Uzun: " + UZUN + "\r\n\r\n", {431}, true},
        Satir{"SatirsizCop", UZUN, {400}, true}, Satir{"BozukBas", "GARBAGE\r\n\r\n", {400}, true}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

// The same bytes give the same answers however the server happens to receive them.
TEST(Baglanti, HerBolunmedeAyniYanitlar) {
    const std::string akis = "\r\n" + parcaliPost("4;a=b\r\nabcd\r\n0\r\nX: 1\r\n\r\n") +
                             "HEAD /index.html HTTP/1.1\r\n\r\n" +
                             "POST /yok.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz" +
                             "GET /__nabiz HTTP/1.2\r\nConnection: close\r\n\r\n";
    const std::vector<bool> headMi = {false, true, false, false};
    const auto ozet = [&](const std::string& tel) {
        const auto yanitlar = yanitlariAyir(tel, headMi);
        std::string s;
        if (!yanitlar) return std::string("bozuk");
        for (const auto& y : *yanitlar)
            s += std::to_string(y.durum) + " " + std::to_string(y.govde.size()) + ";";
        return s;
    };
    Duzenek butun(yonlendirici());
    butun.gonder(akis);
    const std::string tel = butun.al();
    const auto yanitlar = yanitlariAyir(tel, headMi);
    ASSERT_TRUE(yanitlar.has_value());
    std::vector<unsigned> durumlar;
    for (const auto& y : *yanitlar) durumlar.push_back(y.durum);
    ASSERT_EQ(durumlar, (std::vector<unsigned>{204, 200, 404, 204}));
    EXPECT_TRUE(butun.bitti());
    const std::string beklenen = ozet(tel);
    for (std::size_t kesim = 1; kesim < akis.size(); ++kesim) {
        Duzenek d(yonlendirici());
        d.gonder(akis.substr(0, kesim));
        d.gonder(akis.substr(kesim));
        EXPECT_EQ(ozet(d.al()), beklenen) << "split at " << kesim;
        EXPECT_TRUE(d.bitti()) << "split at " << kesim;
    }
    for (const std::size_t boy : {1, 2, 7}) {
        Duzenek d(yonlendirici(), {10s}, boy);
        d.gonder(akis);
        EXPECT_EQ(ozet(d.al()), beklenen) << "reads of " << boy;
    }
}

// 100-continue invites the body of an HTTP/1.1 request that is still to come, and never goes
// to an HTTP/1.0 client.
TEST(Baglanti, DevamYalnizcaHttp11e) {
    struct Durum {
        const char* surum;
        bool davet;
    };
    for (const Durum& d : {Durum{"1.1", true}, Durum{"1.0", false}}) {
        Duzenek duzenek(yonlendirici());
        duzenek.gonder(std::string("POST /__nabiz HTTP/") + d.surum +
                       "\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
        EXPECT_EQ(duzenek.al(), d.davet ? "HTTP/1.1 100 Continue\r\n\r\n" : "") << d.surum;
        duzenek.gonder("abc");
        const auto yanitlar = yanitlariAyir(duzenek.al());
        ASSERT_TRUE(yanitlar && yanitlar->size() == 1) << d.surum;
        EXPECT_EQ(yanitlar->front().durum, 204u) << d.surum;
    }
    // A body sent along with the head needs no invitation.
    Duzenek duzenek(yonlendirici());
    duzenek.gonder(
        "POST /__nabiz HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\nabc");
    const auto yanitlar = yanitlariAyir(duzenek.al());
    ASSERT_TRUE(yanitlar && yanitlar->size() == 1);
    EXPECT_EQ(yanitlar->front().durum, 204u);
}

// The head deadline runs from the start for the first request and ends the connection
// without an answer.
TEST(Baglanti, IlkIstegeSureBastanIsler) {
    const BaglantiAyari ayar{1500ms};
    for (const std::string& gelen :
         {std::string(), std::string("\r\n"), std::string("GET /__na")}) {
        Duzenek d(yonlendirici(), ayar);
        d.gonder(gelen);
        EXPECT_EQ(SahteZamanlayici::kurulular(), std::vector{1500ms}) << gelen;
        SahteZamanlayici::hepsiniDoldur();
        d.isle();
        EXPECT_TRUE(d.bitti()) << gelen;
        EXPECT_EQ(d.al(), "") << gelen;
    }
}

// A later request's deadline starts with its first bytes: an idle connection (empty lines
// included) has none, whatever time passes.
TEST(Baglanti, SonrakiIstegeSureIlkBayttanIsler) {
    Duzenek d(yonlendirici(), {1500ms});
    d.gonder(NABIZ);
    EXPECT_TRUE(SahteZamanlayici::kurulular().empty());
    ASSERT_EQ(yanitlariAyir(d.al())->size(), 1u);
    d.gonder("\r\n\r\n");
    EXPECT_TRUE(SahteZamanlayici::kurulular().empty());
    SahteZamanlayici::hepsiniDoldur();
    d.isle();
    EXPECT_FALSE(d.bitti());

    d.gonder("GET /__nabiz HT");
    EXPECT_EQ(SahteZamanlayici::kurulular(), std::vector{1500ms});
    d.gonder("TP/1.1\r\n");  // still the same deadline
    EXPECT_EQ(SahteZamanlayici::kurulular().size(), 1u);
    SahteZamanlayici::hepsiniDoldur();
    d.isle();
    EXPECT_TRUE(d.bitti());
    EXPECT_EQ(d.al(), "");
}

// A head that arrived in time has no deadline left; a body is never timed.
TEST(Baglanti, GovdeSuresiz) {
    Duzenek d(yonlendirici(), {1500ms});
    d.gonder("POST /__nabiz HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345");
    EXPECT_TRUE(SahteZamanlayici::kurulular().empty());
    SahteZamanlayici::hepsiniDoldur();
    d.isle();
    EXPECT_FALSE(d.bitti());
    d.gonder("67890");
    ASSERT_EQ(yanitlariAyir(d.al())->size(), 1u);
}

// However long a line or a body, the connection takes no more than its bounded buffer ahead
// of what it has parsed, and answers before the client has sent all of it.
TEST(Baglanti, OkumaSinirli) {
    struct Durum {
        const char* ad;
        std::string bas;
        char dolgu;
        unsigned durum;
    };
    const std::vector<Durum> durumlar = {
        {"parca uzantisi", parcaliPost("1;"), 'a', 400},
        {"sonek", parcaliPost("0\r\nX: "), 'a', 400},
        {"hedef", "GET /", 'a', 414},
        {"alan", "GET / HTTP/1.1\r\nX: ", 'a', 431},
    };
    for (const Durum& d : durumlar) {
        Duzenek duzenek(yonlendirici(), {10s}, 1024);
        duzenek.gonder(d.bas);
        for (int i = 0; i < 64 && !duzenek.bitti(); ++i) duzenek.gonder(std::string(4096, d.dolgu));
        EXPECT_TRUE(duzenek.bitti()) << d.ad;
        EXPECT_LE(duzenek.okunan(), d.bas.size() + VARSAYILAN_BAS_SINIRI + 1024) << d.ad;
        const auto yanitlar = yanitlariAyir(duzenek.al());
        ASSERT_TRUE(yanitlar && yanitlar->size() == 1) << d.ad;
        EXPECT_EQ(yanitlar->front().durum, d.durum) << d.ad;
    }
}

// A page reached through escaped dots or slashes is still a page: it carries the script.
TEST(Baglanti, KacisliNoktaliSayfaBetikli) {
    for (const char* hedef :
         {"/index.html/%2e", "/index.html%2f%2e", "/assets/%2e%2e/index.html"}) {
        Duzenek d(yonlendirici());
        d.gonder(std::string("GET ") + hedef + " HTTP/1.1\r\nRange: bytes=0-3\r\n\r\n");
        const auto yanitlar = yanitlariAyir(d.al());
        ASSERT_TRUE(yanitlar && yanitlar->size() == 1) << hedef;
        const AlinanYanit& y = yanitlar->front();
        EXPECT_EQ(y.durum, 200u) << hedef;
        EXPECT_EQ(y.alanlar["Cache-Control"], "no-cache") << hedef;
        EXPECT_EQ(y.alanlar.count("Accept-Ranges"), 0u) << hedef;
        EXPECT_NE(y.govde.find(std::string(NABIZ_BETIGI)), std::string::npos) << hedef;
    }
}

}  // namespace
