#!/usr/bin/env python3
"""The run-time half of bench/calistir.sh: start-up, handoff, memory and load, host vs nginx.

Started by calistir.sh after it has built the host over the generated tree; prints the
tables and the summary line. Every process it starts is written to GECICI/pidler ("pid name"
a line) so that the shell's trap can end them even if this script is killed; it ends them
itself in any other case. Loopback only.
"""

import argparse
import http.client
import json
import os
import re
import signal
import socket
import statistics
import struct
import subprocess
import sys
import time
import types

SABIT_PORT = None  # the host's fixed port, from the build (--port)
NGINX_PORT = 47190
NABIZ_YOLU = "/__nabiz"
DEVIR_SINIRI = 3.0  # seconds a second launch may take before it counts as no handoff

baslatilanlar = []  # (Popen, name) of every process still to end


def kaydet(surec, ad, gecici):
    baslatilanlar.append((surec, ad))
    with open(os.path.join(gecici, "pidler"), "a") as f:
        f.write("%d %s\n" % (surec.pid, ad))


def bitir(surec, sinyal=signal.SIGKILL, bekle=3.0):
    if surec.poll() is None:
        try:
            surec.send_signal(sinyal)
            surec.wait(bekle)
        except subprocess.TimeoutExpired:
            surec.kill()
            surec.wait()
    for i, (s, _) in enumerate(baslatilanlar):
        if s is surec:
            del baslatilanlar[i]
            break


def hepsini_bitir():
    for s, ad in list(baslatilanlar):
        # nginx ends its workers itself on TERM; a killed master would leave them serving.
        bitir(s, signal.SIGTERM if ad == "nginx" else signal.SIGKILL)


# --- small HTTP and /proc helpers ------------------------------------------------------------

def port_bos(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


def bos_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


NABIZ_ISTEGI = b"GET /__nabiz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


def baglan(port, zaman_asimi):
    """A connection to 127.0.0.1:port that can never be a TCP self-connect.

    While nothing listens yet, a polling client may draw the very port it dials as its own
    ephemeral port and connect to itself; that socket (and its TIME_WAIT) then holds the port
    the server is about to bind. A source address of 127.0.0.2 (still loopback) rules it out.
    """
    s = socket.socket()
    s.settimeout(zaman_asimi)
    try:
        s.bind(("127.0.0.2", 0))
    except OSError:
        pass
    try:
        s.connect(("127.0.0.1", port))
        if s.getsockname() == s.getpeername():
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            raise OSError("self-connect")
    except OSError:
        s.close()
        raise
    return s


def nabiz_durumu(port, zaman_asimi=1.0):
    """Status of one GET /__nabiz, or None when nothing answers."""
    try:
        with baglan(port, zaman_asimi) as s:
            s.sendall(NABIZ_ISTEGI)
            bas = b""
            while b"\r\n" not in bas:
                parca = s.recv(256)
                if not parca:
                    break
                bas += parca
            m = re.match(rb"HTTP/1\.[01] (\d{3})", bas)
            return int(m.group(1)) if m else None
    except OSError:
        return None


def bekle_204(port, son_an):
    """Polls until GET /__nabiz on `port` answers 204; the moment it did, or None at son_an."""
    while time.perf_counter() < son_an:
        if nabiz_durumu(port) == 204:
            return time.perf_counter()
        time.sleep(0.0002)  # leaves the cores to the starting host
    return None


def durum_alanlari(pid):
    alanlar = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for satir in f:
                ad, _, deger = satir.partition(":")
                if deger.strip().endswith("kB"):
                    alanlar[ad] = int(deger.split()[0])
    except OSError:
        pass
    return alanlar


def islemci_s(pidler):
    """User plus system CPU time of these processes, in seconds."""
    toplam = 0
    for pid in pidler:
        try:
            with open("/proc/%d/stat" % pid) as f:
                alanlar = f.read().rsplit(")", 1)[1].split()
            toplam += int(alanlar[11]) + int(alanlar[12])  # utime, stime
        except (OSError, IndexError, ValueError):
            pass
    return toplam / os.sysconf("SC_CLK_TCK")


def pss(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for satir in f:
                if satir.startswith("Pss:"):
                    return int(satir.split()[1])
    except OSError:
        pass
    return 0


def cocuklar(pid):
    bulunan = []
    for ad in os.listdir("/proc"):
        if not ad.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % ad) as f:
                alanlar = f.read().rsplit(")", 1)[1].split()
            if int(alanlar[1]) == pid:
                bulunan.append(int(ad))
        except (OSError, IndexError, ValueError):
            pass
    return bulunan


def rss_dagilimi(pid, ikili):
    """Resident kB of the host by where it lies: its own file, C/C++ runtime, other libraries,
    anonymous memory (heap, stacks)."""
    dagilim = {"ikili": 0, "calisma": 0, "kutuphane": 0, "anonim": 0}
    calisma = re.compile(r"/(ld-linux[^/]*|libc\.so[^/]*|libm\.so[^/]*|libstdc\+\+[^/]*|"
                         r"libgcc_s[^/]*|libpthread[^/]*)$")
    try:
        with open("/proc/%d/smaps" % pid) as f:
            yol = ""
            for satir in f:
                alanlar = satir.split()
                if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", satir):
                    yol = alanlar[5] if len(alanlar) > 5 else ""
                elif alanlar and alanlar[0] == "Rss:":
                    kb = int(alanlar[1])
                    if yol == os.path.realpath(ikili):
                        dagilim["ikili"] += kb
                    elif calisma.search(yol):
                        dagilim["calisma"] += kb
                    elif yol.startswith("/") and ".so" in yol:
                        dagilim["kutuphane"] += kb
                    else:
                        dagilim["anonim"] += kb
    except OSError:
        pass
    return dagilim


def ortanca_ms(degerler):
    return statistics.median(degerler) * 1000.0


# --- the host ----------------------------------------------------------------------------------

class Ortam:
    def __init__(self, a):
        self.a = a
        self.yol = os.path.join(a.gecici, "yol")
        self.ev = os.path.join(a.gecici, "ev")
        os.makedirs(self.yol, exist_ok=True)
        os.makedirs(self.ev, exist_ok=True)
        # The host opens its window with the first Chromium-family browser on PATH: this one
        # just ends, so no browser ever opens.
        sahte = os.path.join(self.yol, "chromium")
        with open(sahte, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(sahte, 0o755)
        self.env = {"PATH": self.yol, "HOME": self.ev, "LANG": "C.UTF-8"}

    def baslat(self, ad="zarvelonikset"):
        s = subprocess.Popen([self.a.ikili], env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        kaydet(s, ad, self.a.gecici)
        return s


def acilis_olc(ortam, adet):
    """Exec to the first 204 of /__nabiz on the fixed port, `adet` times."""
    sureler = []
    for _ in range(adet):
        t0 = time.perf_counter()
        s = ortam.baslat()
        t1 = bekle_204(SABIT_PORT, t0 + 5.0)
        bitir(s)
        if t1 is None:
            return sureler, "no 204 on %d within 5 s" % SABIT_PORT
        sureler.append(t1 - t0)
    return sureler, None


def cikis_olc(ortam, program, adet):
    """Exec to exit of `program`, the floor that every launch on this machine pays."""
    sureler = []
    for _ in range(adet):
        t0 = time.perf_counter()
        s = subprocess.Popen([program], env=ortam.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.wait()
        sureler.append(time.perf_counter() - t0)
    return sureler


def devir_olc(ortam, adet, sinir):
    """With an instance serving on the fixed port: exec to exit of a second launch."""
    sureler = []
    kodlar = set()
    for _ in range(adet):
        t0 = time.perf_counter()
        s = ortam.baslat()
        try:
            kod = s.wait(sinir)
            sureler.append(time.perf_counter() - t0)
            kodlar.add(kod)
            bitir(s)
        except subprocess.TimeoutExpired:
            bitir(s)
            return sureler, kodlar, "a second launch was still running after %.0f s" % sinir
    return sureler, kodlar, None


# --- nginx -----------------------------------------------------------------------------------

def nginx_yaz(a, port, betik):
    onek = os.path.join(a.gecici, "nginx")
    os.makedirs(os.path.join(onek, "gecici"), exist_ok=True)
    if any(c in betik for c in "'\\$"):
        sys.exit("olcum: the heartbeat script holds a character that nginx would not take literally")
    conf = """# Written by bench/olcum.py for one run.
worker_processes %(isci)d;
daemon off;
pid %(onek)s/nginx.pid;
error_log %(onek)s/error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    keepalive_requests 1000000;
    open_file_cache max=1000 inactive=60s;
    server_tokens off;
    etag off;
    client_body_temp_path %(onek)s/gecici/govde;
    proxy_temp_path %(onek)s/gecici/vekil;
    fastcgi_temp_path %(onek)s/gecici/fastcgi;
    uwsgi_temp_path %(onek)s/gecici/uwsgi;
    scgi_temp_path %(onek)s/gecici/scgi;
    types {
        text/html html;
        text/css css;
        text/javascript js;
        image/png png;
        image/svg+xml svg;
    }
    default_type application/octet-stream;
    charset utf-8;
    charset_types text/css text/javascript;
    server {
        listen 127.0.0.1:%(port)d;
        root %(agac)s;
        location = /__nabiz {
            add_header Cache-Control no-store;
            return 204;
        }
        location ~ \\.html$ {
            # Tuned so that nginx is at its best on pages: they go through sub_filter in
            # memory buffers, not sendfile, and with the default 2 x 32k buffers and a corked
            # socket a page over 64 KB stalls about 40 ms (p50 of /index.html ~45 ms).
            output_buffers 2 64k;
            tcp_nopush off;
            add_header Cache-Control no-cache;
            sub_filter '</body>' '%(betik)s</body>';
            sub_filter_once on;
        }
        location / {
        }
    }
}
""" % {"isci": a.islemci, "onek": onek, "port": port, "agac": os.path.realpath(a.agac),
       "betik": betik}
    yol = os.path.join(onek, "nginx.conf")
    with open(yol, "w") as f:
        f.write(conf)
    return onek, yol


def nginx_baslat(a, port, betik):
    onek, conf = nginx_yaz(a, port, betik)
    s = subprocess.Popen([a.nginx, "-p", onek, "-c", conf, "-e", os.path.join(onek, "error.log")],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=open(os.path.join(onek, "stderr"), "w"))
    kaydet(s, "nginx", a.gecici)
    if bekle_204(port, time.perf_counter() + 5.0) is not None:
        # The workers too, for the shell's trap: a master killed outright leaves them serving.
        with open(os.path.join(a.gecici, "pidler"), "a") as f:
            for isci in cocuklar(s.pid):
                f.write("%d nginx\n" % isci)
    else:
        hata = open(os.path.join(onek, "stderr")).read()
        bitir(s, signal.SIGTERM)
        sys.exit("olcum: nginx did not start on %d:\n%s" % (port, hata))
    return s


# --- same answers ------------------------------------------------------------------------------

def govdeler(port, yollar):
    sonuc = {}
    b = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    for y in yollar:
        try:
            b.request("GET", y)
            c = b.getresponse()
            sonuc[y] = (c.status, c.getheader("Content-Type"), c.getheader("Cache-Control"),
                        c.read())
        except (OSError, http.client.HTTPException) as e:
            sonuc[y] = (None, None, None, str(e).encode())
            b.close()
            b = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    b.close()
    return sonuc


def ayni_mi(port_ev, port_nginx, yollar):
    """Paths whose status, type, cache header and body are the same on both servers."""
    ev = govdeler(port_ev, yollar)
    ng = govdeler(port_nginx, yollar)
    farkli = [y for y in yollar if ev[y] != ng[y]]
    return len(yollar) - len(farkli), farkli, ev


# --- load --------------------------------------------------------------------------------------

LUA_SONUC = r"""
done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format(
    "SONUC istek=%d sure_us=%d bayt=%d p50=%d p99=%d baglanti=%d okuma=%d yazma=%d durum=%d zaman=%d\n",
    summary.requests, summary.duration, summary.bytes,
    latency:percentile(50), latency:percentile(99),
    e.connect, e.read, e.write, e.status, e.timeout))
end
"""

LUA_KARMA = r"""
local yollar = { %s }
local istekler = {}
local sira = 0
init = function(args)
  for i, y in ipairs(yollar) do istekler[i] = wrk.format("GET", y) end
end
request = function()
  sira = sira %% #istekler + 1
  return istekler[sira]
end
"""


def lua_yaz(gecici, ad, yollar):
    yol = os.path.join(gecici, ad + ".lua")
    with open(yol, "w") as f:
        if len(yollar) > 1:
            f.write(LUA_KARMA % ", ".join(json.dumps(y) for y in yollar))
        f.write(LUA_SONUC)
    return yol


def wrk_calistir(a, yuk, port, yol_url, lua, sure):
    komut = [a.wrk, "-t%d" % yuk.is_, "-c%d" % yuk.baglanti, "-d%ds" % sure, "--timeout", "5s",
             "--latency", "-s", lua, "http://127.0.0.1:%d%s" % (port, yol_url)]
    try:
        c = subprocess.run(komut, capture_output=True, text=True, timeout=sure + 20)
    except subprocess.TimeoutExpired:
        return {"hata": "wrk did not end"}
    m = re.search(r"SONUC (.*)", c.stdout)
    if not m:
        return {"hata": (c.stderr or c.stdout).strip()[:200] or "no wrk result"}
    d = {k: int(v) for k, v in (p.split("=") for p in m.group(1).split())}
    d["rps"] = d["istek"] / (d["sure_us"] / 1e6) if d["sure_us"] else 0.0
    d["hatali"] = d["baglanti"] + d["okuma"] + d["yazma"] + d["durum"] + d["zaman"]
    return d


# --- output ------------------------------------------------------------------------------------

def topla(turlar):
    """Means of the rounds' figures; errors are added up."""
    return {"rps": statistics.mean(t["rps"] for t in turlar),
            "p50": statistics.mean(t["p50"] for t in turlar),
            "p99": statistics.mean(t["p99"] for t in turlar),
            "hatali": sum(t["hatali"] for t in turlar),
            "cpu_us": statistics.mean(t.get("cpu_us", float("nan")) for t in turlar)}


def bin_ayir(n):
    return "{:,}".format(int(round(n)))


def oran(x, y):
    return x / y if y else float("nan")


def ms(us):
    return "%.2f ms" % (us / 1000.0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ikili", required=True)
    ap.add_argument("--agac", required=True)
    ap.add_argument("--gecici", required=True)
    ap.add_argument("--derleme", required=True, help="key=value file of the build figures")
    ap.add_argument("--port", type=int, required=True, help="the host's fixed port")
    ap.add_argument("--islemci", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--sure", type=int, default=4, help="seconds of each measured wrk run")
    ap.add_argument("--tur", type=int, default=2, help="rounds of each workload on each server")
    ap.add_argument("--isinma", type=int, default=1, help="seconds of warm-up before each")
    ap.add_argument("--baglanti", type=int, default=64)
    ap.add_argument("--guclu-is", type=int, default=4,
                    help="wrk threads of the stronger load, which wrk alone does not limit")
    ap.add_argument("--guclu-baglanti", type=int, default=128)
    ap.add_argument("--acilis", type=int, default=20, help="launches for the start-up median")
    ap.add_argument("--devir", type=int, default=20, help="launches for the handoff median")
    ap.add_argument("--bos-program", help="an empty program, for the floor of a launch")
    ap.add_argument("--curlu-program", help="the same program linked with libcurl")
    ap.add_argument("--nginx", default="nginx")
    ap.add_argument("--wrk", default="wrk")
    a = ap.parse_args()
    global SABIT_PORT
    SABIT_PORT = a.port
    wrk_is = max(1, min(a.baglanti, a.islemci // 4)) if a.islemci >= 4 else 1
    Yuk = types.SimpleNamespace
    a.yukler = [Yuk(ad="usual", is_=wrk_is, baglanti=a.baglanti)]
    if (a.guclu_is, a.guclu_baglanti) != (wrk_is, a.baglanti):
        a.yukler.append(Yuk(ad="stronger", is_=a.guclu_is, baglanti=a.guclu_baglanti))

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        o = calis(a)
    finally:
        hepsini_bitir()
    yazdir(a, o)


def nabiz_betigi(agac):
    """The script the host puts into its pages: what its /index.html holds beyond the tree's.

    Taken from the serving host itself, so nginx is given exactly the work the host does."""
    with open(os.path.join(agac, "index.html"), "rb") as f:
        sayfa = f.read()
    b = http.client.HTTPConnection("127.0.0.1", SABIT_PORT, timeout=5)
    try:
        b.request("GET", "/index.html")
        cevap = b.getresponse()
        sunulan = cevap.read()
    finally:
        b.close()
    i = sayfa.rfind(b"</body>")
    ek = len(sunulan) - len(sayfa)
    betik = sunulan[i:i + ek]
    if (cevap.status != 200 or i < 0 or ek <= 0 or sunulan != sayfa[:i] + betik + sayfa[i:]
            or not betik.startswith(b"<script>") or not betik.endswith(b"</script>")):
        sys.exit("olcum: the host's /index.html is not the tree's page with a script before "
                 "its last </body>")
    return betik.decode()


def yukleri_olc(a, yuk, yukler, ana, ng, ngport):
    """Every workload under one load (wrk threads and connections) on both servers.

    Rounds alternate which server goes first, so a drift in the machine's other load touches
    both alike; the figures are the means over the rounds."""
    sonuclar = []
    for i, (ad, url, yollar) in enumerate(yukler):
        lua = lua_yaz(a.gecici, "yuk%d" % i, yollar)
        satir = {"ad": ad, "ev": [], "ng": []}
        for tur in range(a.tur):
            sira = [("ev", SABIT_PORT), ("ng", ngport)]
            for taraf, port in (sira if tur % 2 == 0 else sira[::-1]):
                print("olcum: wrk -t%d -c%d %s on %s, round %d ..."
                      % (yuk.is_, yuk.baglanti, ad, "host" if taraf == "ev" else "nginx",
                         tur + 1), file=sys.stderr)
                if a.isinma > 0 and tur == 0:
                    wrk_calistir(a, yuk, port, url, lua, a.isinma)
                pidler = [ana.pid] if taraf == "ev" else [ng.pid] + cocuklar(ng.pid)
                once = islemci_s(pidler)
                sonuc = wrk_calistir(a, yuk, port, url, lua, a.sure)
                if sonuc.get("istek"):
                    sonuc["cpu_us"] = (islemci_s(pidler) - once) * 1e6 / sonuc["istek"]
                satir[taraf].append(sonuc)
        sonuclar.append(satir)
    return sonuclar


def agac_dosyalari(agac):
    """Every file of the tree as (request path, size), sorted."""
    dosyalar = []
    for kok, _, adlar in os.walk(agac):
        for ad in adlar:
            tam = os.path.join(kok, ad)
            dosyalar.append(("/" + os.path.relpath(tam, agac), os.path.getsize(tam)))
    return sorted(dosyalar)


def is_yukleri(dosyalar):
    """The workloads: (name, wrk's address path, the paths it requests in turn)."""
    sayfalar = [y for y, _ in dosyalar if y.endswith(".html")]
    duraganlar = [y for y, _ in dosyalar if not y.endswith(".html")]
    en_buyuk = max(dosyalar, key=lambda d: (d[1], d[0]))
    return [
        ("heartbeat", NABIZ_YOLU, [NABIZ_YOLU]),
        ("one page", "/index.html", ["/index.html"]),
        ("all pages (%d)" % len(sayfalar), "/", sayfalar),
        ("static mix (%d)" % len(duraganlar), "/", duraganlar),
        ("largest file (%s, %s B)" % (en_buyuk[0].rsplit("/", 1)[1], bin_ayir(en_buyuk[1])),
         en_buyuk[0], [en_buyuk[0]]),
    ]


def acilislari_olc(a, o, ortam):
    """The floors, start-up (exec to first 204, one instance at a time) and their notes."""
    for ad, program in (("empty program", a.bos_program),
                        ("empty program linked with libcurl", a.curlu_program)):
        if program and os.access(program, os.X_OK):
            o.tabanlar.append((ad, cikis_olc(ortam, program, a.acilis)))
    print("olcum: start-up x%d ..." % a.acilis, file=sys.stderr)
    o.acilis, hata = acilis_olc(ortam, a.acilis)
    if hata:
        o.notlar.append("start-up: " + hata)


def devri_olc(a, o, ortam):
    """Second launches against the serving instance, which must still serve after them."""
    print("olcum: handoff x%d ..." % a.devir, file=sys.stderr)
    o.devir, kodlar, hata = devir_olc(ortam, a.devir, DEVIR_SINIRI)
    if hata:
        o.notlar.append("handoff: " + hata + " (no handoff: it serves on a port of its own)")
    elif kodlar != {0}:
        o.notlar.append("handoff: exit statuses %s" % sorted(kodlar))
    if nabiz_durumu(SABIT_PORT) != 204:
        sys.exit("olcum: the serving instance stopped answering during the handoff series")


def yanitlari_karsilastir(o, dosyalar):
    print("olcum: comparing answers ...", file=sys.stderr)
    tum = [y for y, _ in dosyalar] + [NABIZ_YOLU]
    o.esit, farkli, ev_cevaplar = ayni_mi(SABIT_PORT, o.ngport, tum)
    o.yol_sayisi = len(tum)
    if farkli:
        ornek = farkli[0]
        o.notlar.append("answers differ on %d of %d paths, e.g. %s (host status %s)"
                        % (len(farkli), len(tum), ornek, ev_cevaplar[ornek][0]))


def yuk_sonrasi_bellek(a, o, ana, ng):
    o.yuk_rss = durum_alanlari(ana.pid)
    o.yuk_dagilim = rss_dagilimi(ana.pid, a.ikili)
    o.ev_pss = pss(ana.pid)
    ng_pidler = [ng.pid] + cocuklar(ng.pid)
    o.ng_isci = len(ng_pidler) - 1
    o.ng_rss = sum(durum_alanlari(p).get("VmRSS", 0) for p in ng_pidler)
    o.ng_pss = sum(pss(p) for p in ng_pidler)


def calis(a):
    """Measures everything; returns the figures for yazdir."""
    o = types.SimpleNamespace(notlar=[], derleme={}, tabanlar=[])
    with open(a.derleme) as f:
        for satir in f:
            if "=" in satir:
                k, v = satir.strip().split("=", 1)
                o.derleme[k] = v
    if not port_bos(SABIT_PORT):
        sys.exit("olcum: port %d is taken (a running host?); end it and run again" % SABIT_PORT)
    o.ngport = NGINX_PORT if port_bos(NGINX_PORT) else bos_port()
    dosyalar = agac_dosyalari(a.agac)
    o.dosya_sayisi = len(dosyalar)
    o.icerik = sum(b for _, b in dosyalar)

    ortam = Ortam(a)
    o.yuk_bas = os.getloadavg()[0]
    acilislari_olc(a, o, ortam)

    # The instance that serves the load; memory once it has settled.
    ana = ortam.baslat()
    if bekle_204(SABIT_PORT, time.perf_counter() + 5.0) is None:
        sys.exit("olcum: the host does not answer 204 on %d" % SABIT_PORT)
    time.sleep(1.0)
    o.bos_rss = durum_alanlari(ana.pid)
    o.bos_dagilim = rss_dagilimi(ana.pid, a.ikili)
    devri_olc(a, o, ortam)

    ng = nginx_baslat(a, o.ngport, nabiz_betigi(a.agac))
    yanitlari_karsilastir(o, dosyalar)
    yukler = is_yukleri(dosyalar)
    o.yukler = [(yuk, yukleri_olc(a, yuk, yukler, ana, ng, o.ngport)) for yuk in a.yukler]
    yuk_sonrasi_bellek(a, o, ana, ng)
    if ana.poll() is not None:
        o.notlar.append("the host was no longer running at the end of the load")
    bitir(ng, signal.SIGTERM)
    bitir(ana)
    o.yuk_son = os.getloadavg()[0]
    return o


def mb(kb):
    return "%.1f MB" % (kb / 1024.0)


def isaret(tamam):
    return "✓" if tamam else "✗"


def yuk_tablosu(a, o, yuk, sonuclar):
    """The load table of one load level; returns its summary pieces (rps, p99, CPU)."""
    print()
    print("%s load on 127.0.0.1, keep-alive, wrk -t%d -c%d -d%ds after %ds warm-up, mean of %d "
          "rounds (range of the ratio): host :%d vs nginx :%d, same tree, same script injection"
          % (yuk.ad.capitalize(), yuk.is_, yuk.baglanti, a.sure, a.isinma, a.tur, SABIT_PORT,
             o.ngport))
    print()
    print("| workload | rps host | rps nginx | host/nginx | p50 host | p50 nginx | p99 host "
          "| p99 nginx | p99 host/nginx | CPU per answer host / nginx | errors host / nginx |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    ozet_oran, ozet_p99, ozet_cpu = [], [], []
    for s in sonuclar:
        kisa = s["ad"].split(" (")[0]
        hatalar = [t["hata"] for t in s["ev"] + s["ng"] if "hata" in t]
        if hatalar:
            print("| %s | %s | | | | | | | | | |" % (s["ad"], hatalar[0]))
            ozet_oran.append("%s n/a" % kisa)
            continue
        ev, ng = topla(s["ev"]), topla(s["ng"])
        oranlar = [oran(e["rps"], n["rps"]) for e, n in zip(s["ev"], s["ng"])]
        r = oran(ev["rps"], ng["rps"])
        p = oran(ev["p99"], ng["p99"])
        aralik = " (%.2f–%.2f)" % (min(oranlar), max(oranlar)) if len(oranlar) > 1 else ""
        c = oran(ev["cpu_us"], ng["cpu_us"])
        print("| %s | %s | %s | %.2f×%s | %s | %s | %s | %s | %.2f× | %.1f / %.1f µs (%.2f×) "
              "| %d / %d |"
              % (s["ad"], bin_ayir(ev["rps"]), bin_ayir(ng["rps"]), r, aralik, ms(ev["p50"]),
                 ms(ng["p50"]), ms(ev["p99"]), ms(ng["p99"]), p, ev["cpu_us"], ng["cpu_us"], c,
                 ev["hatali"], ng["hatali"]))
        ozet_cpu.append("%s %.2f×" % (kisa, c))
        hedef = 1.3 if kisa in ("one page", "all pages") else 1.0
        ozet_oran.append("%s %.2f×%s" % (kisa, r, "" if r >= hedef else " (<%.1f)" % hedef))
        ozet_p99.append("%s %.2f×%s" % (kisa, p, "" if p <= 1.0 else " (worse)"))
        if ev["hatali"]:
            o.notlar.append("%s, %s load: the host had %d socket errors or 4xx/5xx answers"
                            % (s["ad"], yuk.ad, ev["hatali"]))
    return ozet_oran, ozet_p99, ozet_cpu


def ev_tablosu(a, o, acilis_ms, devir_ms):
    """The host's own figures: build, size, start-up, handoff, memory, same answers."""
    def d(k):
        return o.derleme.get(k, "n/a")

    ikili = int(o.derleme.get("ikili_bayt", "0"))
    soyulmus = int(o.derleme.get("soyulmus_bayt", "0"))
    ek = ikili - o.icerik
    bos_kb = o.bos_rss.get("VmRSS", 0)
    print("| figure | value | target |")
    print("|---|---|---|")
    print("| whole host build (%s) | %s s | |" % (d("tam_tur"), d("tam_s")))
    print("| embed step in that build: gomucu + as + entry table | %s s (%s + %s + %s) | |"
          % (d("gom_s"), d("gom_gomucu_s"), d("gom_as_s"), d("gom_tablo_s")))
    print("| rebuild after one page changed (embed + link) | %s s (link %s s) | |"
          % (d("yeniden_s"), d("yeniden_bag_s")))
    soyulmus_not = ("already stripped" if soyulmus == ikili else
                    "stripped: %s B" % bin_ayir(soyulmus - o.icerik))
    print("| binary size | %s B | |" % bin_ayir(ikili))
    print("| bytes beyond the content (%s) | %s B | < 2 MB %s |"
          % (soyulmus_not, bin_ayir(ek), isaret(ek < 2 * 1048576)))
    for ad, sureler in o.tabanlar:
        print("| floor: %s, exec to exit, median of %d | %.2f ms | |"
              % (ad, len(sureler), ortanca_ms(sureler)))
    if acilis_ms is not None:
        print("| start-up: exec to first 204 on %d, median of %d (min %.1f, max %.1f) | %.2f ms "
              "| < 10 ms %s |" % (SABIT_PORT, len(o.acilis), min(o.acilis) * 1000,
                                  max(o.acilis) * 1000, acilis_ms, isaret(acilis_ms < 10)))
    else:
        print("| start-up: exec to first 204 on %d | no answer | < 10 ms ✗ |" % SABIT_PORT)
    if devir_ms is not None:
        print("| handoff: second launch, exec to exit, median of %d (min %.1f, max %.1f) | %.2f ms "
              "| < 50 ms %s |" % (len(o.devir), min(o.devir) * 1000, max(o.devir) * 1000,
                                  devir_ms, isaret(devir_ms < 50)))
    else:
        print("| handoff: second launch, exec to exit | no exit within %.0f s | < 50 ms ✗ |"
              % DEVIR_SINIRI)
    print("| host RSS idle (anon %s, file %s) | %s | < 4 MB %s |"
          % (mb(o.bos_rss.get("RssAnon", 0)), mb(o.bos_rss.get("RssFile", 0)), mb(bos_kb),
             isaret(bos_kb < 4096)))
    print("| host RSS after the load (anon %s, file %s; PSS %s) | %s | |"
          % (mb(o.yuk_rss.get("RssAnon", 0)), mb(o.yuk_rss.get("RssFile", 0)), mb(o.ev_pss),
             mb(o.yuk_rss.get("VmRSS", 0))))
    print("| nginx RSS after the load, master + %d workers (PSS %s) | %s | |"
          % (o.ng_isci, mb(o.ng_pss), mb(o.ng_rss)))
    print("| same answers as nginx (status, type, cache, body) | %d of %d paths | all %s |"
          % (o.esit, o.yol_sayisi, isaret(o.esit == o.yol_sayisi)))
    return ek, bos_kb


def yazdir(a, o):
    acilis_ms = ortanca_ms(o.acilis) if len(o.acilis) == a.acilis else None
    devir_ms = ortanca_ms(o.devir) if len(o.devir) == a.devir else None
    print()
    print("Host: %d files, %s bytes of content; %d cores, load average %.1f at start and %.1f "
          "at end" % (o.dosya_sayisi, bin_ayir(o.icerik), a.islemci, o.yuk_bas, o.yuk_son))
    print()
    ek, bos_kb = ev_tablosu(a, o, acilis_ms, devir_ms)
    print()
    ozetler = [yuk_tablosu(a, o, yuk, sonuclar) for yuk, sonuclar in o.yukler]
    print()
    yuk_ozeti = " | ".join(
        "%s load (-t%d -c%d): rps host/nginx: %s; p99 host/nginx: %s; CPU per answer host/nginx: %s"
        % (yuk.ad, yuk.is_, yuk.baglanti, ", ".join(oran_), ", ".join(p99) or "n/a",
           ", ".join(cpu) or "n/a")
        for (yuk, _), (oran_, p99, cpu) in zip(o.yukler, ozetler))
    print("summary: %s | start-up %s | handoff %s | idle RSS %s | beyond content %.2f MB"
          % (yuk_ozeti,
             "%.1f ms" % acilis_ms if acilis_ms is not None else "none",
             "%.1f ms" % devir_ms if devir_ms is not None else "none (no exit)",
             mb(bos_kb), ek / 1048576.0))
    b, y = o.bos_dagilim, o.yuk_dagilim
    o.notlar.append("host RSS by mapping, idle -> after load: own binary %s -> %s, C/C++ "
                    "runtime %s -> %s, other shared libraries %s -> %s, anonymous %s -> %s"
                    % (mb(b["ikili"]), mb(y["ikili"]), mb(b["calisma"]), mb(y["calisma"]),
                       mb(b["kutuphane"]), mb(y["kutuphane"]), mb(b["anonim"]), mb(y["anonim"])))
    for n in o.notlar:
        print("note: " + n)


if __name__ == "__main__":
    main()
