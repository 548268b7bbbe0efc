// The whole life of the host: open the built-in site, take the fixed port (or hand over to an
// instance already there, or take a free port), serve in the background, open the window,
// and end once no page has sent a heartbeat for longer than the idle limit.
#include <csignal>
#include <string>
#include <thread>

#include "platform/pencere.hpp"
#include "platform/yoklama.hpp"
#include "site/agac.hpp"
#include "site/dosya_isleyici.hpp"
#include "site/kurulum.hpp"
#include "sunum/sabitler.hpp"
#include "sunum/sunucu.hpp"
#include "yasam/nabiz.hpp"
#include "yasam/sabitler.hpp"

using namespace zarv;

int main() {
    // A client that goes away must never end the process.
    std::signal(SIGPIPE, SIG_IGN);

    SiteAgaci agac;
    if (const AgacHatasi h = SiteAgaci::ac("site", agac); h != AgacHatasi::yok) {
        hataGoster(std::string("Uygulama dosyaları okunamadı: ") + hataMetni(h));
        return 0;
    }

    std::string sayfaAdresi = "http://127.0.0.1:" + std::to_string(SABIT_PORT) + "/index.html";
    std::string hata;
    int dinleyici = dinle(SABIT_PORT, hata);
    if (dinleyici < 0) {
        if (calisiyor()) {
            pencereAc(sayfaAdresi);
            return 0;
        }
        dinleyici = dinle(0, hata);
        if (dinleyici < 0) {
            hataGoster("Yerel sunucu başlatılamadı: " + hata);
            return 0;
        }
        sayfaAdresi = "http://" + dinleyiciAdresi(dinleyici) + "/index.html";
    }

    sonNabiz.store(simdikiSaniye() + BAS_AVANSI.count());

    const DosyaIsleyici dosyalar(agac);
    const Yonlendirici yonlendirici = yonlendiriciKur(agac, dosyalar);

    // The server and everything it refers to stay on this frame for the rest of the process:
    // main never returns from here (the watchdog ends the process with _exit), so the
    // detached thread's references stay valid.
    Sunucu sunucu(yonlendirici, ISTEK_BASI_SURESI);
    std::thread([&sunucu, dinleyici] { sunucu.calistir(dinleyici); }).detach();

    pencereAc(sayfaAdresi);
    bekci();
}
