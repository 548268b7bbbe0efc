// One connection of the server, in process, over Beast's test stream: the test writes the
// client's bytes, runs the event loop until nothing is left to do, and reads what the server
// wrote. No ports and no clock: the head deadline is a timer that fires only when told to.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/http/fields.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sunum/baglanti.hpp"

namespace zarv::deneme {

// Stands in for asio::steady_timer: armed and cancelled like one, it fires only through
// hepsiniDoldur(). Every live one is known, so a test can ask which are armed.
class SahteZamanlayici {
  public:
    explicit SahteZamanlayici(const boost::asio::any_io_executor& yurutucu);
    ~SahteZamanlayici();
    SahteZamanlayici(const SahteZamanlayici&) = delete;
    SahteZamanlayici& operator=(const SahteZamanlayici&) = delete;

    void expires_after(std::chrono::milliseconds sure) { sure_ = sure; }
    template <class Isleyici>
    void async_wait(Isleyici&& isleyici) {
        bekleyen_ = std::forward<Isleyici>(isleyici);
    }
    std::size_t cancel();

    // The armed ones, and the time each was armed for.
    static std::vector<std::chrono::milliseconds> kurulular();
    // Fires every armed one, as if its time had come.
    static void hepsiniDoldur();

  private:
    void tamamla(const Hata& ec);

    boost::asio::any_io_executor yurutucu_;
    std::chrono::milliseconds sure_{};
    std::function<void(const Hata&)> bekleyen_;
};

struct AlinanYanit {
    unsigned durum = 0;
    unsigned surum = 0;
    boost::beast::http::fields alanlar;
    std::string govde;
};

// The answers in `tel`, in order. `headMi` says which of the requests were HEAD, whose answers
// have no body on the wire; past its end that is guessed. Unset when the bytes are no sequence
// of whole answers.
std::optional<std::vector<AlinanYanit>> yanitlariAyir(std::string_view tel,
                                                      const std::vector<bool>& headMi = {});

class Duzenek {
  public:
    // `okumaBoyu`: the most the server gets from one read (0: all that is there).
    explicit Duzenek(const Yonlendirici& yonlendirici,
                     BaglantiAyari ayar = {std::chrono::seconds(10)}, std::size_t okumaBoyu = 0);
    ~Duzenek();

    // The client's bytes, and the event loop run until it has nothing left to do.
    void gonder(std::string_view veri);
    // The client ends its side.
    void kapat();
    void isle();

    // What the server wrote since the last call.
    std::string al();
    // The connection's task has ended.
    bool bitti() const { return bitti_; }
    // Bytes the server has taken from its stream so far.
    std::size_t okunan() const { return sunucu_.nread_bytes(); }

  private:
    // One event loop per thread, for one connection at a time: making a loop costs more than
    // a fuzz input does.
    boost::asio::io_context& baglam_ = ortakBaglam();
    static boost::asio::io_context& ortakBaglam();
    boost::beast::test::stream sunucu_;
    boost::beast::test::stream istemci_;
    Baglanti<boost::beast::test::stream, SahteZamanlayici> baglanti_;
    bool bitti_ = false;
    std::exception_ptr hata_;
};

}  // namespace zarv::deneme
