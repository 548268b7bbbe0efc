#!/usr/bin/env python3
"""Writes a synthetic site tree of the shipped site's full size, for the benchmarks.

    python3 bench/agac_uret.py OUT_DIR [--tohum N]

Same seed, same bytes. The tree has the shipped site's shape and sizes: 465 files in 59
directories, 30,119,341 bytes; 343 pages (14,068,532 bytes), 58 scripts (15,288,645),
one stylesheet (189,261), 9 PNG (531,570) and 54 SVG (41,333), laid out as

    ./                       24 pages: index.html (74,504), 404.html (33,918), 22 more
    assets/                  12 scripts and style.css
    assets/dil/              46 dictionary scripts, the largest 497,062 bytes
    assets/marka/            9 PNG and logo.svg
    assets/marka/uygulama/   53 SVG icons, one per app
    urunler/<app>/           six pages per app, seven in urunler/mesaj

Every page is UTF-8 Turkish text that begins with "<!doctype html>", declares utf-8 and has
exactly one "</body>", followed only by "\\n</html>\\n". Every directory total is exact.
Standard library only.
"""

import argparse
import itertools
import os
import random
import shutil
import struct
import sys
import zlib

# Directory totals of the shipped site (bytes).
UST_SAYFALAR_TOPLAM = 1_067_190
ASSETS_TOPLAM = 1_264_611
DIL_TOPLAM = 14_213_295
MARKA_TOPLAM = 531_981
UYGULAMA_TOPLAM = 40_922
URUNLER_TOPLAM = 13_001_342

INDEX_BOYU = 74_504
BULUNAMADI_BOYU = 33_918
STIL_BOYU = 189_261
LOGO_SVG_BOYU = 411
EN_BUYUK_SOZLUK = 497_062

BEKLENEN = {"dosya": 465, "dizin": 59, "bayt": 30_119_341}

UST_SAYFALAR = [
    "hakkimizda", "iletisim", "fiyatlandirma", "gizlilik", "kullanim-kosullari", "kariyer",
    "blog", "basin", "destek", "sss", "guvenlik", "cerezler", "ortaklar", "entegrasyonlar",
    "uygulamalar", "musteriler", "yenilikler", "indir", "kurumsal", "egitim", "topluluk",
    "durum",
]

BETIKLER = [
    "app", "dil", "veri", "arama", "bildirim", "canli", "giris", "grafik", "menu", "oturum",
    "sepet", "tema",
]

DILLER = [
    "tr", "en", "de", "fr", "es", "it", "pt", "pt-br", "nl", "pl", "ru", "uk", "ar", "fa",
    "he", "hi", "bn", "ur", "id", "ms", "th", "vi", "zh", "zh-tw", "ja", "ko", "el", "bg",
    "ro", "hu", "cs", "sk", "sl", "hr", "sr", "sq", "mk", "az", "ka", "hy", "kk", "uz", "sv",
    "da", "nb", "fi",
]

PNGLER = [
    "logo.png", "logo@2x.png", "logo-koyu.png", "logo-koyu@2x.png", "simge-16.png",
    "simge-32.png", "simge-192.png", "simge-512.png", "apple-touch-icon.png",
]

UYGULAMALAR = [
    "crm", "mesaj", "defter", "takvim", "gorev", "fatura", "stok", "bordro", "muhasebe",
    "satis", "satin-alma", "depo", "kargo", "proje", "zaman", "izin", "ise-alim", "egitim",
    "anket", "form", "belge", "imza", "arsiv", "not", "wiki", "sohbet", "toplanti", "cagri",
    "destek", "bilet", "randevu", "rezervasyon", "filo", "bakim", "uretim", "kalite",
    "planlama", "butce", "gider", "kasa", "banka", "pos", "e-ticaret", "pazaryeri", "kampanya",
    "e-posta", "sms", "sosyal", "web", "blog", "rapor", "pano", "yedek",
]

URUN_SAYFALARI = [
    "index.html", "ozellikler.html", "fiyatlandirma.html", "entegrasyonlar.html", "sss.html",
    "aktiviteler.html",
]

KELIMELER = (
    "iş müşteri ekip uygulama veri rapor fatura ödeme sipariş ürün hizmet güvenlik gizlilik "
    "çalışma düzen öneri görüş şirket çözüm çağrı ağ bağlantı yönetim süreç başarı güç hız "
    "kolaylık esneklik değişiklik güncelleme sürüm özellik fiyat ücret plan paket deneme "
    "kullanıcı hesap giriş çıkış şifre doğrulama bildirim mesaj yazışma toplantı takvim görev "
    "hatırlatma belge dosya klasör arşiv yedek geri yükleme aktarım içe dışa bağlı birlikte "
    "kendiliğinden anında güvenli hızlı kolay açık şeffaf tüm bütün her bir çok az büyük küçük "
    "yeni eski güzel doğru yanlış önemli gerekli ilk son ön arka üst alt iç dış sağ sol "
    "İstanbul Ankara İzmir Türkiye dünya ülke şehir bölge mağaza şube depo stok kargo teslimat "
    "iade değişim garanti destek yardım soru cevap çağrı merkezi öğrenme eğitim kılavuz ipucu "
    "işletme girişim küçük orta ölçekli büyüme verimlilik tasarruf maliyet kazanç gelir gider "
    "bütçe kasa banka çek senet vergi beyanname muhasebe bordro izin mesai vardiya çalışan "
    "yönetici sorumlu onay ret bekleyen tamamlanan iptal taslak yayımlanan gönderilen okunan"
).split()

CUMLE_SONU = [".", ".", ".", "!", "?", ";"]


def buyuk_harfle(s):
    """Capitalises the first letter the Turkish way (i -> İ, ı -> I)."""
    ilk = {"i": "İ", "ı": "I"}.get(s[0], s[0].upper())
    return ilk + s[1:]


class Uretici:
    def __init__(self, tohum):
        self.r = random.Random(tohum)

    # --- sizes -------------------------------------------------------------------------------

    def dagit(self, toplam, adet, alt, ust):
        """`adet` random sizes, each in [alt, ust], that add up to exactly `toplam`."""
        if not alt * adet <= toplam <= ust * adet:
            raise ValueError("cannot split %d into %d sizes in [%d, %d]" % (toplam, adet, alt, ust))
        ort = toplam / adet
        boylar = [min(ust, max(alt, int(ort * self.r.uniform(0.7, 1.3)))) for _ in range(adet)]
        while True:
            fark = toplam - sum(boylar)
            if fark == 0:
                return boylar
            yer = [i for i, b in enumerate(boylar) if (b < ust if fark > 0 else b > alt)]
            pay = max(1, abs(fark) // len(yer))
            for i in yer:
                if fark == 0:
                    break
                adim = min(pay, abs(fark), (ust - boylar[i]) if fark > 0 else (boylar[i] - alt))
                boylar[i] += adim if fark > 0 else -adim
                fark += -adim if fark > 0 else adim

    # --- text --------------------------------------------------------------------------------

    def cumle(self):
        n = self.r.randint(6, 16)
        s = " ".join(self.r.choice(KELIMELER) for _ in range(n))
        return buyuk_harfle(s) + self.r.choice(CUMLE_SONU)

    def paragraf(self):
        return " ".join(self.cumle() for _ in range(self.r.randint(2, 6)))

    def ascii_dolgu(self, n):
        """Exactly n bytes of ASCII words (for padding to an exact size)."""
        parca = []
        boy = 0
        while boy < n:
            k = self.r.choice(["veri", "rapor", "plan", "kasa", "destek", "ekip", "hizmet", "not"])
            parca.append(k)
            boy += len(k) + 1
        return (" ".join(parca) + " " * n)[:n]

    # --- files -------------------------------------------------------------------------------

    def doldur(self, boy, bas, son, satir, pay, dolgu_kalibi):
        """Exactly `boy` bytes: `bas`, lines from `satir()` while `pay` bytes stay free, one
        `dolgu_kalibi` line around ASCII filler of just the right length, then `son`."""
        govde = [bas]
        uzunluk = len(bas.encode()) + len(son.encode())
        while True:
            s = satir()
            b = len(s.encode())
            if uzunluk + b + pay > boy:
                break
            govde.append(s)
            uzunluk += b
        dolgu = boy - uzunluk - len((dolgu_kalibi % "").encode())
        govde.append(dolgu_kalibi % self.ascii_dolgu(dolgu))
        govde.append(son)
        veri = "".join(govde).encode()
        assert len(veri) == boy, (len(veri), boy)
        return veri

    def sayfa(self, boy, baslik, kok):
        """A page of exactly `boy` bytes. `kok` is the relative way up to the site's root."""
        bas = (
            "<!doctype html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s · Zarvelonikset</title>\n"
            "<link rel=\"icon\" type=\"image/svg+xml\" href=\"%sassets/marka/logo.svg\">\n"
            "<link rel=\"stylesheet\" href=\"%sassets/style.css\">\n</head>\n<body>\n"
            "<header class=\"ust\"><a class=\"logo\" href=\"%sindex.html\">"
            "<img src=\"%sassets/marka/logo.svg\" alt=\"\" width=\"32\" height=\"32\">"
            "<span>Zarvelonikset</span></a></header>\n<main class=\"kap\">\n<h1>%s</h1>\n"
        ) % (baslik, kok, kok, kok, kok, baslik)
        son = (
            "</main>\n<footer class=\"alt\"><p>© Zarvelonikset. Tüm hakları saklıdır.</p></footer>\n"
            "<script src=\"%sassets/dil.js\"></script>\n<script src=\"%sassets/app.js\"></script>\n"
            "</body>\n</html>\n"
        ) % (kok, kok)

        def satir():
            if self.r.random() < 0.15:
                return "<h2>%s</h2>\n" % self.cumle().rstrip(".!?;")
            if self.r.random() < 0.1:
                return "<ul>%s</ul>\n" % "".join(
                    "<li>%s</li>" % self.cumle() for _ in range(self.r.randint(3, 6)))
            return "<p>%s</p>\n" % self.paragraf()

        return self.doldur(boy, bas, son, satir, 400, "<p class=\"dipnot\">%s</p>\n")

    def betik(self, boy, ad):
        def satir():
            if self.r.random() < 0.5:
                return ("  function %s%d(a, b) {\n    var s = '%s';\n    return a ? s + b : b;\n"
                        "  }\n" % (self.r.choice(["yap", "goster", "gizle", "oku", "yaz", "say"]),
                                   self.r.randint(0, 99999), self.cumle().replace("'", "")))
            return "  // %s\n" % self.cumle()

        bas = "/* Zarvelonikset: %s */\n(function () {\n  'use strict';\n" % ad
        return self.doldur(boy, bas, "})();\n", satir, 300, "  // %s\n")

    def sozluk(self, boy, dil):
        sira = itertools.count()

        def satir():
            metin = self.cumle().replace("'", "")
            return "    '%s%x': '%s', // %s\n" % (dil.replace("-", ""), next(sira), metin,
                                                 self.cumle())

        bas = ("/* Zarvelonikset: %s sözlüğü (anahtar: Türkçe metnin özeti) */\n(function () {\n"
               "  'use strict';\n  window.ZARV_CEVIRI = {\n") % dil
        son = "    'son': ''\n  };\n})();\n"
        return self.doldur(boy, bas, son, satir, 300, "    'dolgu': '%s',\n")

    def stil(self, boy):
        sira = itertools.count()

        def satir():
            return ".%s-%d{margin:%dpx %dpx;padding:%dpx;color:#%06x;font-size:%d.%dpx}\n" % (
                self.r.choice(["kap", "kart", "dugme", "menu", "ust", "alt", "liste", "tablo"]),
                next(sira), self.r.randint(0, 40), self.r.randint(0, 40), self.r.randint(0, 32),
                self.r.randint(0, 0xFFFFFF), self.r.randint(10, 40), self.r.randint(0, 9))

        bas = "/* Zarvelonikset: site stilleri */\n:root{--ana:#4f46e5;--yazi:#1f2937}\n"
        return self.doldur(boy, bas, "", satir, 100, "/* %s */\n")

    def svg(self, boy):
        bas = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" '
               'height="64"><rect width="64" height="64" rx="14" fill="#%06x"/>'
               % self.r.randint(0, 0xFFFFFF))

        def satir():
            return ('<path d="M%d %dh%dL%d %dh%d" fill="none" stroke="#fff" stroke-width="%d"/>'
                    % tuple(self.r.randint(4, 60) for _ in range(7)))

        return self.doldur(boy, bas, "</svg>\n", satir, 40, "<desc>%s</desc>")

    def png(self, boy):
        """A valid PNG of exactly `boy` bytes: noisy RGB pixels, padded with a tEXt chunk."""
        def parca(tur, veri):
            return (struct.pack(">I", len(veri)) + tur + veri
                    + struct.pack(">I", zlib.crc32(tur + veri) & 0xFFFFFFFF))

        # Noise hardly compresses: a square of about 80 % of the size, the rest is text.
        yan = max(1, int((boy * 0.8 / 3) ** 0.5))
        ham = b"".join(b"\0" + self.r.randbytes(yan * 3) for _ in range(yan))
        idat = zlib.compress(ham, 9)
        ihdr = struct.pack(">IIBBBBB", yan, yan, 8, 2, 0, 0, 0)
        govde = b"\x89PNG\r\n\x1a\n" + parca(b"IHDR", ihdr) + parca(b"IDAT", idat)
        metin_boy = boy - len(govde) - 12 - 12 - len(b"Comment\0")
        assert metin_boy >= 0, (boy, len(govde))
        govde += parca(b"tEXt", b"Comment\0" + self.ascii_dolgu(metin_boy).encode())
        govde += parca(b"IEND", b"")
        assert len(govde) == boy, (len(govde), boy)
        return govde


def yaz(yol, veri):
    os.makedirs(os.path.dirname(yol), exist_ok=True)
    with open(yol, "wb") as f:
        f.write(veri)


def uret(cikis, tohum):
    u = Uretici(tohum)
    assert len(UST_SAYFALAR) == 22 and len(BETIKLER) == 12 and len(DILLER) == 46
    assert len(PNGLER) == 9 and len(UYGULAMALAR) == 53 and len(set(UYGULAMALAR)) == 53

    # Every page lies strictly between the not-found page and the start page in size.
    alt, ust = BULUNAMADI_BOYU + 1, INDEX_BOYU - 1

    boylar = u.dagit(UST_SAYFALAR_TOPLAM - INDEX_BOYU - BULUNAMADI_BOYU, 22, alt, ust)
    yaz(os.path.join(cikis, "index.html"), u.sayfa(INDEX_BOYU, "İşinizin tüm uygulamaları", ""))
    yaz(os.path.join(cikis, "404.html"), u.sayfa(BULUNAMADI_BOYU, "Sayfa bulunamadı", ""))
    for ad, boy in zip(UST_SAYFALAR, boylar):
        yaz(os.path.join(cikis, ad + ".html"), u.sayfa(boy, buyuk_harfle(ad.replace("-", " ")), ""))

    boylar = u.dagit(ASSETS_TOPLAM - STIL_BOYU, 12, 20_000, 200_000)
    for ad, boy in zip(BETIKLER, boylar):
        yaz(os.path.join(cikis, "assets", ad + ".js"), u.betik(boy, ad))
    yaz(os.path.join(cikis, "assets", "style.css"), u.stil(STIL_BOYU))

    boylar = u.dagit(DIL_TOPLAM - EN_BUYUK_SOZLUK, 45, 150_000, EN_BUYUK_SOZLUK - 1)
    boylar.insert(u.r.randrange(46), EN_BUYUK_SOZLUK)
    for dil, boy in zip(DILLER, boylar):
        yaz(os.path.join(cikis, "assets", "dil", dil + ".js"), u.sozluk(boy, dil))

    boylar = u.dagit(MARKA_TOPLAM - LOGO_SVG_BOYU, 9, 8_000, 150_000)
    for ad, boy in zip(PNGLER, boylar):
        yaz(os.path.join(cikis, "assets", "marka", ad), u.png(boy))
    yaz(os.path.join(cikis, "assets", "marka", "logo.svg"), u.svg(LOGO_SVG_BOYU))

    boylar = u.dagit(UYGULAMA_TOPLAM, 53, 400, 1_400)
    for ad, boy in zip(UYGULAMALAR, boylar):
        yaz(os.path.join(cikis, "assets", "marka", "uygulama", ad + ".svg"), u.svg(boy))

    sayfalar = [(a, s) for a in UYGULAMALAR for s in URUN_SAYFALARI] + [("mesaj", "mesajlar.html")]
    boylar = u.dagit(URUNLER_TOPLAM, len(sayfalar), alt, ust)
    for (uyg, sayfa), boy in zip(sayfalar, boylar):
        baslik = "%s · %s" % (buyuk_harfle(uyg.replace("-", " ")), buyuk_harfle(sayfa[:-5]))
        yaz(os.path.join(cikis, "urunler", uyg, sayfa), u.sayfa(boy, baslik, "../../"))


def denetle(cikis):
    dosya = dizin = bayt = 0
    for kok, dizinler, dosyalar in os.walk(cikis):
        dizin += 1
        for d in dosyalar:
            dosya += 1
            bayt += os.path.getsize(os.path.join(kok, d))
    bulunan = {"dosya": dosya, "dizin": dizin, "bayt": bayt}
    if bulunan != BEKLENEN:
        sys.exit("agac_uret: tree differs from the inventory: %r != %r" % (bulunan, BEKLENEN))
    return bulunan


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("cikis", help="output directory (replaced if it exists)")
    ap.add_argument("--tohum", type=int, default=1107, help="random seed (default 1107)")
    a = ap.parse_args()
    if os.path.exists(a.cikis):
        shutil.rmtree(a.cikis)
    uret(a.cikis, a.tohum)
    b = denetle(a.cikis)
    print("agac_uret: %d files, %d directories, %d bytes in %s"
          % (b["dosya"], b["dizin"], b["bayt"], a.cikis))


if __name__ == "__main__":
    main()
