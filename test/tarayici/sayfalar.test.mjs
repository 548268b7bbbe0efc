// The site's pages as a real Chromium gets them from the short-timing host (on its fixed port),
// started with a stand-in browser so that no window of its own opens. Here the pages are looked
// at, not the host's idle exit: a heartbeat from outside keeps the host up throughout.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { CdpTarayici } from './cdp_boru.mjs';
import {
  KISA_PORT, TARAYICI, TARAYICI_ANAHTARLARI, bekleKi, cikistaYap, dizinSil, geciciDizin,
  kaydedenProgram, kisaHostBaslat, nabizTutucu, onkosullar, uyu,
} from './destek.mjs';

const KOKEN = `http://127.0.0.1:${KISA_PORT}`;
const NABIZ = `${KOKEN}/__nabiz`;

// A page at the root, one deeper in the tree, and a missing one there, which gets the
// not-found page (its references are root-absolute, so it renders from any depth).
const SAYFALAR = [
  { yol: '/index.html', durum: 200, kaynak: 'index.html' },
  { yol: '/urunler/crm/index.html', durum: 200, kaynak: 'urunler/crm/index.html' },
  { yol: '/urunler/crm/yok.html', durum: 404, kaynak: '404.html' },
];

const ICERIK_TURLERI = {
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// From the heartbeat at load: long enough for two of the timer's.
const IZLEME_SURESI = 12_000;

let ev;
let host;
let tutucuyuDurdur;
let tarayici;

function kaynakSayfa(ad) {
  return readFileSync(path.join(process.env.ZARV_SITE_DIR, ad), 'utf8');
}

function nabizMi(adres) {
  return adres.split('?')[0] === NABIZ;
}

before(async () => {
  onkosullar();
  ev = geciciDizin('sayfalar');
  cikistaYap(() => dizinSil(ev));
  const bin = path.join(ev, 'bin');
  kaydedenProgram(bin, 'chromium', path.join(ev, 'chromium.log'), 'exit 0');
  host = await kisaHostBaslat({ HOME: ev, PATH: bin });
  tutucuyuDurdur = nabizTutucu(KISA_PORT);
  const { chromium } = await import('playwright-core');
  tarayici = await chromium.launch({ executablePath: TARAYICI, args: [...TARAYICI_ANAHTARLARI, '--no-first-run'] });
});

after(async () => {
  await tarayici?.close().catch(() => {});
  await tutucuyuDurdur?.();
  host?.grubuOldur();
  dizinSil(ev);
});

// Everything one page does in the browser, recorded while it stays open.
async function sayfayiIzle(baglam, adres) {
  const sayfa = await baglam.newPage();
  const kayit = { nabizlar: [], yanitlar: [], konsolHatalari: [], betikHatalari: [] };
  sayfa.on('request', (istek) => {
    if (nabizMi(istek.url())) kayit.nabizlar.push({ zaman: Date.now(), istek });
  });
  sayfa.on('response', (yanit) => kayit.yanitlar.push(yanit));
  sayfa.on('console', (ileti) => {
    if (ileti.type() === 'error') kayit.konsolHatalari.push({ metin: ileti.text(), adres: ileti.location().url });
  });
  sayfa.on('pageerror', (hata) => kayit.betikHatalari.push(String(hata)));
  kayit.belge = await sayfa.goto(adres, { waitUntil: 'load' });
  kayit.yuklendi = Date.now();
  return { sayfa, kayit };
}

function globalAdlar(sayfa) {
  return sayfa.evaluate(() => Object.getOwnPropertyNames(window));
}

function betikler(sayfa) {
  return sayfa.evaluate(() => [...document.scripts].map((b) => ({
    src: b.getAttribute('src'),
    metin: b.textContent,
    govdede: b.parentElement === document.body,
  })));
}

describe('pages in the browser', { concurrency: true, timeout: 90_000 }, () => {
  for (const { yol, durum, kaynak } of SAYFALAR) {
    it(`${yol}: heartbeat, resources and no trace of the script`, async () => {
      const baglam = await tarayici.newContext();
      try {
        const { sayfa, kayit } = await sayfayiIzle(baglam, KOKEN + yol);
        assert.equal(kayit.belge.status(), durum);

        // The same page without the heartbeat script: the site's own file, given to the
        // browser at the same address so that its references and policy are the same.
        const yalinSayfa = await baglam.newPage();
        const yalinNabizlar = [];
        yalinSayfa.on('request', (istek) => nabizMi(istek.url()) && yalinNabizlar.push(istek));
        await yalinSayfa.route(KOKEN + yol, (rota) => rota.fulfill({
          status: durum, contentType: 'text/html; charset=utf-8', body: kaynakSayfa(kaynak),
        }));
        await yalinSayfa.goto(KOKEN + yol, { waitUntil: 'load' });
        // And an empty document of the same origin, for the names every page has.
        const bosSayfa = await baglam.newPage();
        await bosSayfa.route(`${KOKEN}/bos.html`, (rota) => rota.fulfill({
          status: 200, contentType: 'text/html; charset=utf-8', body: '<!doctype html><title>bos</title>',
        }));
        await bosSayfa.goto(`${KOKEN}/bos.html`);

        const adlar = await globalAdlar(sayfa);
        const yalinAdlar = new Set(await globalAdlar(yalinSayfa));
        const bosAdlar = new Set(await globalAdlar(bosSayfa));
        assert.deepEqual(adlar.filter((ad) => !yalinAdlar.has(ad)), [], 'names the heartbeat script adds to the page');
        const siteAdlari = adlar.filter((ad) => !bosAdlar.has(ad));
        assert.ok(siteAdlari.length > 0, "the site's own scripts ran and left their globals");

        const gelenBetikler = await betikler(sayfa);
        const yalinBetikler = await betikler(yalinSayfa);
        assert.equal(gelenBetikler.length, yalinBetikler.length + 1, 'one script element more than the site file');
        const son = gelenBetikler.at(-1);
        assert.equal(son.src, null, 'the last script element is inline');
        assert.match(son.metin, /\/__nabiz/, 'the last script element is the heartbeat script');
        assert.ok(son.govdede, 'the heartbeat script stands in the body');
        assert.ok(await sayfa.$('meta[http-equiv="Content-Security-Policy"]'), 'the page carries its content-security policy');

        // Watch the page for a while; the site file without the script meanwhile stays quiet.
        const ilk = await bekleKi(() => kayit.nabizlar[0], 5000);
        assert.ok(ilk, 'a heartbeat at load');
        assert.ok(ilk.zaman <= kayit.yuklendi + 1000, `the first heartbeat goes out with the page's load (${ilk.zaman - kayit.yuklendi} ms after it)`);
        await uyu(Math.max(0, ilk.zaman + IZLEME_SURESI - Date.now()));
        assert.equal(yalinNabizlar.length, 0, 'the site file sends no heartbeat of its own');

        const zamanlar = kayit.nabizlar.map((n) => n.zaman - ilk.zaman);
        assert.ok(zamanlar.length >= 3, `heartbeats at load and every 5 s, seen at ms ${zamanlar}`);
        for (let i = 1; i < zamanlar.length; i++) {
          const ara = zamanlar[i] - zamanlar[i - 1];
          assert.ok(ara > 3500 && ara < 7500, `heartbeats about 5 s apart, seen at ms ${zamanlar}`);
        }
        for (const { istek } of kayit.nabizlar) {
          assert.equal(istek.method(), 'GET');
          const yanit = await istek.response();
          assert.ok(yanit, 'every heartbeat is answered');
          assert.equal(yanit.status(), 204);
          assert.equal(yanit.headers()['cache-control'], 'no-store');
        }

        // Stylesheet, scripts and images, each with its content type.
        const gorulenTurler = new Set();
        for (const yanit of kayit.yanitlar) {
          const adres = new URL(yanit.url());
          if (yanit === kayit.belge || nabizMi(yanit.url())) continue;
          assert.equal(adres.origin, KOKEN, `only the host is asked: ${adres}`);
          assert.equal(yanit.status(), 200, `${adres.pathname}`);
          const uzanti = path.extname(adres.pathname);
          assert.ok(uzanti in ICERIK_TURLERI, `unexpected resource ${adres.pathname}`);
          assert.equal(yanit.headers()['content-type'], ICERIK_TURLERI[uzanti], `${adres.pathname}`);
          gorulenTurler.add(uzanti);
        }
        assert.deepEqual([...gorulenTurler].sort(), Object.keys(ICERIK_TURLERI).sort(), 'every kind of resource was loaded');
        const gorunum = await sayfa.evaluate(() => ({
          kurallar: [...document.styleSheets].filter((s) => s.href).map((s) => [new URL(s.href).pathname, s.cssRules.length]),
          resimler: [...document.images].map((r) => [r.getAttribute('src'), r.complete && r.naturalWidth > 0]),
        }));
        assert.ok(gorunum.kurallar.some(([ad, sayi]) => ad === '/assets/style.css' && sayi > 0), `stylesheet applied: ${JSON.stringify(gorunum.kurallar)}`);
        assert.ok(gorunum.resimler.length > 0);
        for (const [kaynakAdres, yuklendi] of gorunum.resimler) assert.ok(yuklendi, `image ${kaynakAdres} shown`);

        // No error at all; a not-found page only has its own status noted.
        const hatalar = kayit.konsolHatalari.filter((h) => !(durum === 404 && h.adres === KOKEN + yol && /status of 404/.test(h.metin)));
        assert.deepEqual(hatalar, [], 'console errors');
        assert.deepEqual(kayit.betikHatalari, [], 'script errors');
      } finally {
        await baglam.close();
      }
    });
  }
});

describe('a page that goes to the background and back', { timeout: 60_000 }, () => {
  it('sends a heartbeat on each visibility change', async () => {
    const tarayiciCdp = await CdpTarayici.baslat();
    try {
      const sekme = await tarayiciCdp.sekmeAc('about:blank');
      const nabizlar = [];
      const yanitlar = new Map();
      tarayiciCdp.on('olay', ({ method, params, sessionId }) => {
        if (sessionId !== sekme.oturum) return;
        if (method === 'Network.requestWillBeSent' && nabizMi(params.request.url)) {
          nabizlar.push({ zaman: Date.now(), kimlik: params.requestId });
        } else if (method === 'Network.responseReceived') {
          yanitlar.set(params.requestId, params.response);
        }
      });
      await tarayiciCdp.gonder('Network.enable', {}, sekme.oturum);
      const gorunurluk = () => tarayiciCdp.degerlendir(sekme.oturum, 'document.visibilityState');
      const sonrakiNabiz = async (sonra) => bekleKi(() => nabizlar.find((n) => n.zaman > sonra), 3000);

      await tarayiciCdp.gonder('Page.navigate', { url: `${KOKEN}/urunler/crm/index.html` }, sekme.oturum);
      const ilk = await bekleKi(() => nabizlar[0], 5000);
      assert.ok(ilk, 'heartbeat at load');
      assert.equal(await gorunurluk(), 'visible');

      await uyu(1000);
      const gizlenme = Date.now();
      await tarayiciCdp.sekmeAc('about:blank');
      assert.equal(await bekleKi(async () => (await gorunurluk()) === 'hidden', 3000), true, 'another tab hides the page');
      const gizliyken = await sonrakiNabiz(gizlenme);
      assert.ok(gizliyken, 'heartbeat when hidden');

      await uyu(500);
      const donus = Date.now();
      await tarayiciCdp.gonder('Target.activateTarget', { targetId: sekme.hedef });
      assert.equal(await bekleKi(async () => (await gorunurluk()) === 'visible', 3000), true, 'the page is shown again');
      const gorunurken = await sonrakiNabiz(donus);
      assert.ok(gorunurken, 'heartbeat when shown again');

      // The timer's first tick comes 5 s after load: both came from the visibility changes.
      assert.ok(gorunurken.zaman - ilk.zaman < 4500, `${gorunurken.zaman - ilk.zaman} ms after the first`);
      for (const nabiz of [ilk, gizliyken, gorunurken]) {
        const yanit = await bekleKi(() => yanitlar.get(nabiz.kimlik), 3000);
        assert.ok(yanit, 'heartbeat answered');
        assert.equal(yanit.status, 204);
        const basliklar = Object.fromEntries(Object.entries(yanit.headers).map(([a, d]) => [a.toLowerCase(), d]));
        assert.equal(basliklar['cache-control'], 'no-store');
      }
    } finally {
      await tarayiciCdp.kapat();
    }
  });
});
