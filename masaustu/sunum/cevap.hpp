// What a handler sees of a request and what it fills in for the answer.
//
// An answer's body is a list of pieces written with one scatter/gather write: most point
// straight into the executable's read-only data or at fixed texts, the rest into bytes the
// answer owns.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarv {

namespace http = boost::beast::http;

struct ParcaGovde {
    struct Parca {
        const char* veri;  // nullptr: the bytes lie in `sahip` at `ofset`
        std::size_t ofset;
        std::size_t uzunluk;
    };

    struct value_type {
        std::string sahip;  // bytes the answer owns: the heads of a multipart answer's parts
        boost::container::small_vector<Parca, 3> parcalar;

        void ekle(std::string_view disVeri) {
            if (!disVeri.empty()) parcalar.push_back({disVeri.data(), 0, disVeri.size()});
        }
        void sahipEkle(std::string_view metin) {
            parcalar.push_back({nullptr, sahip.size(), metin.size()});
            sahip += metin;
        }
        void temizle() {
            sahip.clear();
            parcalar.clear();
        }
    };

    static std::uint64_t size(const value_type& v) {
        std::uint64_t n = 0;
        for (const auto& p : v.parcalar) n += p.uzunluk;
        return n;
    }

    class writer {
      public:
        using const_buffers_type = std::span<const boost::asio::const_buffer>;

        template <bool isRequest, class Fields>
        writer(const http::header<isRequest, Fields>&, const value_type& v) : govde_(v) {}

        void init(boost::beast::error_code& ec) {
            tamponlar_.clear();
            for (const auto& p : govde_.parcalar)
                tamponlar_.emplace_back(p.veri ? p.veri : govde_.sahip.data() + p.ofset, p.uzunluk);
            ec = {};
        }

        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
            ec = {};
            if (verildi_ || tamponlar_.empty()) return boost::none;
            verildi_ = true;
            return std::make_pair(const_buffers_type(tamponlar_.data(), tamponlar_.size()), false);
        }

      private:
        const value_type& govde_;
        boost::container::small_vector<boost::asio::const_buffer, 3> tamponlar_;
        bool verildi_ = false;
    };
};

using Cevap = http::response<ParcaGovde>;

// A plain-text answer: `metin` is a fixed text with static storage, never an error's own words
// nor any part of the request, which could be reflected into a page. Replaces any type and
// body set before.
void duzMetinCevabi(Cevap& cevap, http::status durum, std::string_view metin);

struct Istek {
    const http::request_header<>& bas;  // method and headers
    std::string_view yol;               // decoded path, without the query
    std::string_view hamSorgu;          // raw query after '?', empty when none
};

}  // namespace zarv
