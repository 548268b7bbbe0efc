// Desktop cycles with a real window: the short-timing host (on its fixed port) under an X server
// of the test's own, in a fresh home, with a `chromium` first on PATH that records how it was
// started and runs Debian's Chromium. The host finds it through its browser table and opens the
// app window; the page's heartbeats keep the host up; closing the browser lets it end by
// itself; a second launch hands over to it and adds a window.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import {
  KISA_PORT, Surec, TARAYICI, TARAYICI_ANAHTARLARI, baslatmalar, bekleEsZamanli, bekleKi,
  calisiyorMu, calistir, cikistaYap, ciktiDizini, dinledigiPortlar, dizinSil, geciciDizin,
  hepsiniOldur, kaydedenProgram, kisaHostBaslat, komutSatiriIceren, nabizTutucu, onkosullar,
  uyu, xvfbBaslat, YEREL,
} from './destek.mjs';

// The short build's timing as masaustu/yasam/sabitler.cpp sets it (keep the two together): head
// start 2 s, idle limit 8 s, watchdog every 250 ms, on a clock of whole seconds (up to 1 s more).
const BAS_AVANSI = 2000;
const BOSTA_SINIRI = 8000;
const BEKCI_ARALIGI = 250;
const PAY = 3000;
// Well past head start plus idle limit, and two of the page's 5 s intervals beyond.
const AYAKTA_KALMA = BAS_AVANSI + BOSTA_SINIRI + 9000;

// Browsers the host prefers to chromium; one of them on PATH would be started instead.
const ONCEKI_TARAYICILAR = ['google-chrome-stable', 'google-chrome', 'microsoft-edge-stable', 'microsoft-edge', 'brave-browser'];
const PENCERE_BOYUTU = '1360x880';
const UYGULAMA_ADRESI = `http://127.0.0.1:${KISA_PORT}/index.html`;

let xvfb;
let ciktilar;
let sistemYolu;

before(async () => {
  onkosullar(['Xvfb', 'import', 'identify', 'xwininfo']);
  ciktilar = ciktiDizini();
  sistemYolu = process.env.PATH || '/usr/bin:/bin';
  for (const ad of ONCEKI_TARAYICILAR) {
    const bulunan = calistir('sh', ['-c', `command -v ${ad} || true`], { env: { PATH: sistemYolu } }).stdout.trim();
    assert.equal(bulunan, '', `${bulunan} comes before chromium in the host's browser table; this test needs a machine without it`);
  }
  xvfb = await xvfbBaslat();
});

after(async () => {
  await xvfb?.durdur();
});

function xOrtami() {
  return { ...process.env, DISPLAY: xvfb.ekran };
}

// Top-level windows of the display: { kimlik, ad, sinif, boyut }.
function pencereler() {
  const { stdout } = calistir('xwininfo', ['-root', '-children'], { env: xOrtami() });
  const sonuc = [];
  for (const satir of stdout.split('\n')) {
    const e = /^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"([^"]*)" "([^"]*)")?\)\s+(\d+x\d+)/.exec(satir);
    if (e) sonuc.push({ kimlik: e[1], ad: e[2] ?? '', sinif: e[3] ?? '', boyut: e[5] });
  }
  return sonuc;
}

// Chromium names an app window's class after the address that it shows.
function uygulamaPencereleri() {
  return pencereler().filter((p) => p.sinif === '127.0.0.1__index.html');
}

function sayfaBasligi() {
  const e = /<title>([^<]*)<\/title>/.exec(readFileSync(path.join(process.env.ZARV_SITE_DIR, 'index.html'), 'utf8'));
  return e ? e[1] : '';
}

function ekranGoruntusu(ad) {
  const dosya = path.join(ciktilar, ad);
  const al = calistir('import', ['-window', 'root', dosya], { env: xOrtami() });
  assert.equal(al.status, 0, `import: ${al.stderr}`);
  const { stdout } = calistir('identify', ['-format', '%w %h %k', dosya]);
  const [genislik, yukseklik, renk] = stdout.trim().split(' ').map(Number);
  return { dosya, genislik, yukseklik, renk };
}

// One host in a home of its own, with the recording `chromium` first on PATH.
class Dongu {
  async baslat(ad) {
    this.kok = geciciDizin(ad);
    this.ev = path.join(this.kok, 'ev');
    this.kayit = path.join(this.kok, 'chromium.log');
    const bin = path.join(this.kok, 'bin');
    kaydedenProgram(bin, 'chromium', this.kayit, `exec ${TARAYICI} ${TARAYICI_ANAHTARLARI.join(' ')} "$@"`);
    this.profil = path.join(this.ev, '.config', 'Zarvelonikset', 'Profil');
    this.ortam = { HOME: this.ev, PATH: `${bin}:${sistemYolu}`, DISPLAY: xvfb.ekran, ...YEREL };
    this.kaldir = cikistaYap(() => this.temizleHemen());
    // A failed attempt may have handed over to another host and opened a window on it.
    this.host = await kisaHostBaslat(this.ortam, () => {
      hepsiniOldur(this.tarayiciSurecleri());
      bekleEsZamanli(() => this.tarayiciSurecleri().length === 0, 3000);
      dizinSil(this.ev);
      dizinSil(this.kayit);
    });
  }

  hostBaslat() {
    const surec = new Surec(process.env.ZARV_IKILI_KISA, [], { env: this.ortam });
    (this.ekHostlar ??= []).push(surec);
    return surec;
  }

  baslatmalar() {
    return baslatmalar(this.kayit);
  }

  // The browser's own processes for this profile, from whichever launch.
  tarayiciSurecleri() {
    return this.profil ? komutSatiriIceren(`--user-data-dir=${this.profil}`) : [];
  }

  // The first app window, once the page in it has its title.
  async pencereyiBekle() {
    const ilk = await bekleKi(() => this.baslatmalar()[0], 10_000);
    assert.ok(ilk, 'the host started the chromium found on PATH');
    const baslik = sayfaBasligi();
    const pencere = await bekleKi(() => uygulamaPencereleri().find((p) => p.ad === baslik), 30_000, 200);
    assert.ok(pencere, `an app window showing "${baslik}"; windows: ${JSON.stringify(pencereler())}`);
    return { ilk, pencere };
  }

  temizleHemen() {
    this.host?.grubuOldur();
    for (const surec of this.ekHostlar ?? []) surec.grubuOldur();
    hepsiniOldur(this.tarayiciSurecleri());
    bekleEsZamanli(() => this.tarayiciSurecleri().length === 0, 3000);
    dizinSil(this.kok);
  }

  temizle() {
    this.temizleHemen();
    this.kaldir?.();
  }
}

describe('one window: opened, kept up by its page, closed', { timeout: 120_000 }, () => {
  const dongu = new Dongu();
  before(() => dongu.baslat('masaustu-pencere'));
  after(() => dongu.temizle());

  it('starts chromium from its table in an app window on the fixed port', async () => {
    const { ilk, pencere } = await dongu.pencereyiBekle();
    assert.deepEqual(ilk.argumanlar, [
      `--app=${UYGULAMA_ADRESI}`,
      `--user-data-dir=${dongu.profil}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-features=Translate,TranslateUI',
      `--window-size=${PENCERE_BOYUTU.replace('x', ',')}`,
    ]);
    assert.equal(pencere.boyut, PENCERE_BOYUTU);
    assert.ok(existsSync(path.join(dongu.profil, 'Local State')), 'the browser keeps its state in the private profile');
    await uyu(1500);  // let it paint
    const goruntu = ekranGoruntusu('pencere.png');
    assert.deepEqual([goruntu.genislik, goruntu.yukseklik], [1600, 1000]);
    assert.ok(goruntu.renk > 100, `${goruntu.dosya} shows the page (${goruntu.renk} colours)`);
  });

  it("the page's own heartbeats keep the host up", async () => {
    // Nothing but the page sends heartbeats here: the test only asks for site files.
    const bitis = dongu.host.baslangic + AYAKTA_KALMA;
    while (Date.now() < bitis) {
      const durum = await dongu.host.bekle(Math.min(200, Math.max(1, bitis - Date.now())));
      assert.equal(durum, undefined,
        `the host ended with status ${durum} ${((dongu.host.bittiZaman - dongu.host.baslangic) / 1000).toFixed(1)} s ` +
        `after its start, with ${uygulamaPencereleri().length} app window open`);
    }
  });

  it('closing the browser ends the host with status 0', async () => {
    assert.equal(dongu.host.durum, null, 'the host is still serving when the browser closes');
    hepsiniOldur([dongu.baslatmalar()[0].pid], 'SIGTERM');
    if (!(await bekleKi(() => dongu.tarayiciSurecleri().length === 0, 10_000))) hepsiniOldur(dongu.tarayiciSurecleri());
    assert.ok(await bekleKi(() => dongu.tarayiciSurecleri().length === 0, 5000), 'the browser is gone');
    const kapanis = Date.now();
    const durum = await dongu.host.bekle(BOSTA_SINIRI + 1000 + BEKCI_ARALIGI + PAY);
    assert.equal(durum, 0, `the host ends with status 0 (${((Date.now() - kapanis) / 1000).toFixed(1)} s after the browser closed: ${durum})`);
  });
});

describe('a second launch during the cycle', { timeout: 120_000 }, () => {
  const dongu = new Dongu();
  let tutucuyuDurdur;
  before(async () => {
    await dongu.baslat('masaustu-devir');
    // This cycle is about the handover, not the idle exit: keep the host up from outside.
    tutucuyuDurdur = nabizTutucu(KISA_PORT);
  });
  after(async () => {
    await tutucuyuDurdur?.();
    dongu.temizle();
  });

  it('hands over: a window on the running instance, and it ends at once', async () => {
    await dongu.pencereyiBekle();
    assert.equal(dongu.host.durum, null, 'the first host is still serving');
    const ikinciHost = dongu.hostBaslat();
    const dinledigi = new Set();
    while (ikinciHost.durum === null && Date.now() - ikinciHost.baslangic < 10_000) {
      for (const port of dinledigiPortlar(ikinciHost.pid)) dinledigi.add(port);
      await uyu(20);
    }
    assert.equal(ikinciHost.durum, 0, 'the second launch ends with status 0');
    const sure = ikinciHost.bittiZaman - ikinciHost.baslangic;
    assert.ok(sure < 4000, `it ends at once, without serving (after ${sure} ms)`);
    assert.deepEqual([...dinledigi], [], 'the second launch listens nowhere');
    assert.deepEqual(dinledigiPortlar(dongu.host.pid), [KISA_PORT], 'the first host still holds the port');

    const ikinci = await bekleKi(() => dongu.baslatmalar()[1], 5000);
    assert.ok(ikinci, 'the second launch started the browser');
    assert.deepEqual(ikinci.argumanlar.slice(0, 2), [`--app=${UYGULAMA_ADRESI}`, `--user-data-dir=${dongu.profil}`]);
    const ikiPencere = await bekleKi(() => uygulamaPencereleri().length === 2, 20_000, 200);
    assert.ok(ikiPencere, `two app windows; windows: ${JSON.stringify(pencereler())}`);
    // The browser already running on the profile took the address over.
    assert.ok(await bekleKi(() => !calisiyorMu(ikinci.pid), 10_000), 'the second browser start handed over and ended');
    assert.ok(calisiyorMu(dongu.baslatmalar()[0].pid), 'the first browser shows both windows');
    await uyu(1000);
    assert.ok(ekranGoruntusu('iki-pencere.png').renk > 100);
  });
});
