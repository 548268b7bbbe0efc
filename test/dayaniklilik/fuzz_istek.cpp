// The whole way from request bytes to answer bytes, in process, over the fixture tree: the
// head parsed by the same parser as a connection uses, the router and the handlers, the
// server's own completion of the answer, and its serialisation.
//
// Holds for every input: nothing crashes or leaks, the answer is a well-formed HTTP message
// whose framing matches its body, and it is never bigger than a bounded multiple of the
// largest file of the tree (several ranges can't add up to more than the whole).
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <cstdint>
#include <string>

#include "baglanti.hpp"
#include "fuzz_ortak.hpp"

using namespace zarv;
using namespace zarv::fuzz;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

// Multipart heads and framing: far less than this for at most EN_COK_ARALIK parts.
constexpr std::size_t BAS_PAYI = 64 * 1024;

std::string seriyeDok(Cevap& cevap) {
    std::string tel;
    http::response_serializer<ParcaGovde> yazici(cevap);
    beast::error_code ec;
    while (!yazici.is_done()) {
        yazici.next(ec, [&](beast::error_code&, const auto& tamponlar) {
            for (const auto& t : beast::buffers_range_ref(tamponlar))
                tel.append(static_cast<const char*>(t.data()), t.size());
            yazici.consume(beast::buffer_bytes(tamponlar));
        });
        ZORUNLU(!ec);
    }
    return tel;
}

// The answer as a client reads it: one complete message, nothing left over.
void geriOku(const std::string& tel, bool headMi) {
    http::response_parser<http::string_body> okuyucu;
    okuyucu.body_limit(boost::none);
    okuyucu.skip(headMi);
    okuyucu.eager(true);
    beast::error_code ec;
    const std::size_t n = okuyucu.put(asio::buffer(tel), ec);
    ZORUNLU(!ec && okuyucu.is_done());
    ZORUNLU(n == tel.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    const Kurulum& k = kurulum();
    http::request_parser<http::buffer_body> ayristirici;
    ayristirici.body_limit(boost::none);
    beast::error_code ec;
    asio::const_buffer kalan(veri, boyut);
    while (kalan.size() > 0 && !ayristirici.is_header_done()) {
        const std::size_t n = ayristirici.put(kalan, ec);
        if (ec || n == 0) break;
        kalan += n;
    }
    if (!ayristirici.is_header_done()) return 0;  // the connection answers 400/431 itself

    const auto& istek = ayristirici.get();
    Cevap cevap;
    cevap.keep_alive(istek.keep_alive());
    k.yonlendirici.yonlendir(istek, cevap);
    cevabiTamamla(istek, cevap);
    const std::string tel = seriyeDok(cevap);
    ZORUNLU(tel.size() <= 2 * k.enBuyukDosya + BAS_PAYI);
    geriOku(tel, istek.method() == http::verb::head);
    return 0;
}
