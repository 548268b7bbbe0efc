// Helpers shared by the real-browser tests: what they need on the machine, temporary homes,
// the host process and the processes it leaves behind, the fixed test port.
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync, chmodSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as uyu } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

export { uyu };

// A time limit for Promise.race that doesn't keep the process alive once the race is over.
export function sureSiniri(ms, deger) {
  return uyu(ms, deger, { ref: false });
}

// The short-timing host's fixed port, from the build (ctest passes it on).
export const KISA_PORT = Number(process.env.ZARV_KISA_PORT);
if (!Number.isInteger(KISA_PORT) || KISA_PORT <= 0) {
  throw new Error('ZARV_KISA_PORT is not set: run the browser tests through ctest');
}
export const TARAYICI = '/usr/bin/chromium';
// Switches this machine needs, never the host: root needs --no-sandbox, and the closed network
// makes background fetches and updates fail loudly.
export const TARAYICI_ANAHTARLARI = [
  '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// The locale of every program a test runs, whatever the caller's: without one, X tools can't
// convert the Turkish window titles (xwininfo: "failure in conversion from UTF8_STRING").
export const YEREL = { LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' };

const BURASI = path.dirname(fileURLToPath(import.meta.url));
const KURULUM = 'CI installs it through `./yap test`';

function yoldaBul(ad) {
  for (const dizin of (process.env.PATH || '').split(':')) {
    if (!dizin) continue;
    const aday = path.join(dizin, ad);
    try {
      accessSync(aday, constants.X_OK);
      return aday;
    } catch { /* next */ }
  }
  return null;
}

// Everything a test needs, checked up front; a missing piece fails with what to install.
// `programlar`: names that must be on PATH.
export function onkosullar(programlar = []) {
  const eksik = [];
  for (const ad of ['ZARV_IKILI_KISA', 'ZARV_SITE_DIR', 'ZARV_CIKTI']) {
    if (!process.env[ad]) eksik.push(`${ad} is not set: run the test through ctest (ctest -L tarayici)`);
  }
  if (process.env.ZARV_IKILI_KISA && !existsSync(process.env.ZARV_IKILI_KISA)) {
    eksik.push(`host build missing: ${process.env.ZARV_IKILI_KISA}`);
  }
  try {
    accessSync(TARAYICI, constants.X_OK);
  } catch {
    eksik.push(`${TARAYICI} is missing: install Debian's chromium package (${KURULUM})`);
  }
  if (!existsSync(path.join(BURASI, 'node_modules', 'playwright-core'))) {
    eksik.push(`playwright-core is missing: run \`npm ci\` in ${BURASI} (${KURULUM})`);
  }
  const paket = { Xvfb: 'xvfb', import: 'imagemagick', identify: 'imagemagick', xwininfo: 'x11-utils' };
  for (const ad of programlar) {
    if (!yoldaBul(ad)) eksik.push(`${ad} is not on PATH: install Debian's ${paket[ad] ?? ad} package (${KURULUM})`);
  }
  if (eksik.length) throw new Error('the browser tests cannot run:\n  ' + eksik.join('\n  '));
}

export function geciciDizin(ad) {
  return mkdtempSync(path.join(os.tmpdir(), `zarv-${ad}-`));
}

export function ciktiDizini() {
  const dizin = process.env.ZARV_CIKTI;
  mkdirSync(dizin, { recursive: true });
  return dizin;
}

// A program on the temporary PATH that records each start as a block "== PID" followed by its
// arguments, one per line, then runs `sonra` (a shell line, "$@" the arguments).
export function kaydedenProgram(binDizini, ad, kayitDosyasi, sonra) {
  mkdirSync(binDizini, { recursive: true });
  const yol = path.join(binDizini, ad);
  const tirnakli = `'${kayitDosyasi.replaceAll("'", `'\\''`)}'`;
  writeFileSync(yol, `#!/bin/sh\nprintf '%s\\n' "== $$" "$@" >> ${tirnakli}\n${sonra}\n`);
  chmodSync(yol, 0o755);
  return yol;
}

// The starts recorded by kaydedenProgram: [{ pid, argumanlar }].
export function baslatmalar(kayitDosyasi) {
  if (!existsSync(kayitDosyasi)) return [];
  const sonuc = [];
  for (const satir of readFileSync(kayitDosyasi, 'utf8').split('\n')) {
    if (satir.startsWith('== ')) sonuc.push({ pid: Number(satir.slice(3)), argumanlar: [] });
    else if (satir !== '' && sonuc.length) sonuc.at(-1).argumanlar.push(satir);
  }
  return sonuc;
}

// Polls `kosul` until it gives something truthy, at most `sure` ms; its last value otherwise.
export async function bekleKi(kosul, sure, aralik = 50) {
  const son = Date.now() + sure;
  for (;;) {
    const deger = await kosul();
    if (deger || Date.now() >= son) return deger;
    await uyu(aralik);
  }
}

export function calisiyorMu(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// A started process with its exit status kept: `durum` is null while it runs.
export class Surec {
  constructor(program, argumanlar, secenekler) {
    this.durum = null;
    this.bittiZaman = null;
    // Own process group: everything it starts (the browser included) can be ended together.
    this.cocuk = spawn(program, argumanlar, { stdio: 'ignore', detached: true, ...secenekler });
    this.pid = this.cocuk.pid;
    this.baslangic = Date.now();
    this.bitti = new Promise((coz) => {
      this.cocuk.on('exit', (kod, sinyal) => {
        this.durum = kod ?? `signal ${sinyal}`;
        this.bittiZaman = Date.now();
        coz(this.durum);
      });
      this.cocuk.on('error', (hata) => {
        this.durum = `cannot start: ${hata.message}`;
        this.bittiZaman = Date.now();
        coz(this.durum);
      });
    });
  }

  // Exit status, or undefined when it is still running after `sure` ms.
  async bekle(sure) {
    return Promise.race([this.bitti, sureSiniri(sure, undefined)]);
  }

  // The process and its whole group, at once and synchronously (also usable at exit).
  grubuOldur() {
    if (!this.pid) return;
    try {
      process.kill(-this.pid, 'SIGKILL');
    } catch { /* already gone */ }
  }
}

// Processes whose command line mentions `parca` (a path unique to one test), by pid.
export function komutSatiriIceren(parca) {
  const bulunan = [];
  for (const ad of readdirSync('/proc')) {
    if (!/^\d+$/.test(ad) || Number(ad) === process.pid) continue;
    try {
      const satir = readFileSync(`/proc/${ad}/cmdline`, 'utf8');
      if (satir.includes(parca)) bulunan.push(Number(ad));
    } catch { /* gone meanwhile */ }
  }
  return bulunan;
}

// A pause that also works where nothing asynchronous runs any more (at exit).
export function bekleEsZamanli(kosul, sure) {
  const kilit = new Int32Array(new SharedArrayBuffer(4));
  for (const son = Date.now() + sure; !kosul() && Date.now() < son;) Atomics.wait(kilit, 0, 0, 50);
}

export function hepsiniOldur(pidler, sinyal = 'SIGKILL') {
  for (const pid of pidler) {
    try {
      process.kill(pid, sinyal);
    } catch { /* gone */ }
  }
}

// Inodes of the TCP sockets in LISTEN state on 127.0.0.1, each with its port.
function dinleyenSoketler() {
  const sonuc = new Map();
  for (const satir of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const alan = satir.trim().split(/\s+/);
    if (alan.length < 10 || alan[3] !== '0A') continue;
    const [adres, port] = alan[1].split(':');
    sonuc.set(alan[9], { adres, port: parseInt(port, 16) });
  }
  return sonuc;
}

// The ports on which process `pid` listens (empty once it has ended).
export function dinledigiPortlar(pid) {
  const dinleyenler = dinleyenSoketler();
  const portlar = [];
  let girdiler = [];
  try {
    girdiler = readdirSync(`/proc/${pid}/fd`);
  } catch {
    return portlar;
  }
  for (const fd of girdiler) {
    try {
      const hedef = readlinkSync(`/proc/${pid}/fd/${fd}`);
      const eslesme = /^socket:\[(\d+)\]$/.exec(hedef);
      if (eslesme && dinleyenler.has(eslesme[1])) portlar.push(dinleyenler.get(eslesme[1]).port);
    } catch { /* closed meanwhile */ }
  }
  return portlar;
}

function portBosMu(port) {
  return new Promise((coz) => {
    const sunucu = createServer();
    sunucu.once('error', () => coz(false));
    sunucu.listen({ port, host: '127.0.0.1', exclusive: true }, () => sunucu.close(() => coz(true)));
  });
}

// Other suites on this machine use the same test port; wait for it rather than meet their host.
export async function portBosalsin(port = KISA_PORT, sure = 90_000) {
  if (!(await bekleKi(() => portBosMu(port), sure, 250))) {
    throw new Error(`port ${port} stayed taken for ${sure / 1000} s (another test's host?)`);
  }
}

// Starts the short-timing host with `ortam` until it holds the fixed test port: on this shared
// machine another suite's host may take the port between the check and the start. `hazirla`
// runs before every attempt (to clear what a failed one left). Gives the running Surec.
export async function kisaHostBaslat(ortam, hazirla = () => {}) {
  for (let deneme = 1; ; deneme++) {
    hazirla();
    await portBosalsin();
    const host = new Surec(process.env.ZARV_IKILI_KISA, [], { env: ortam });
    const kaldir = cikistaYap(() => host.grubuOldur());
    let portlar = [];
    await bekleKi(() => (portlar = dinledigiPortlar(host.pid)).length > 0 || host.durum !== null, 10_000, 20);
    if (portlar.includes(KISA_PORT)) {
      await sunmayaBaslasin(KISA_PORT, 10_000);
      return host;
    }
    host.grubuOldur();
    kaldir();
    if (deneme === 5) {
      throw new Error(`the host did not get port ${KISA_PORT} in ${deneme} attempts: ` +
        (portlar.length ? `it listened on ${portlar}` : `it ended (${host.durum})`));
    }
    await host.bekle(2000);
    await uyu(1000);
  }
}

// One GET on a fresh connection: { durum, basliklar, govde }.
export function getir(port, hedef) {
  return new Promise((coz, reddet) => {
    const istek = http.get({ host: '127.0.0.1', port, path: hedef, agent: false, timeout: 5000 }, (yanit) => {
      const parcalar = [];
      yanit.on('data', (p) => parcalar.push(p));
      yanit.on('end', () => coz({ durum: yanit.statusCode, basliklar: yanit.headers, govde: Buffer.concat(parcalar).toString('utf8') }));
    });
    istek.on('timeout', () => istek.destroy(new Error(`no answer for ${hedef}`)));
    istek.on('error', reddet);
  });
}

// Waits until the host serves a site file (a page request is no heartbeat, so it doesn't move
// the host's idle clock).
export async function sunmayaBaslasin(port, sure) {
  const hazir = await bekleKi(async () => {
    try {
      return (await getir(port, '/assets/style.css')).durum === 200;
    } catch {
      return false;
    }
  }, sure, 100);
  if (!hazir) throw new Error(`nothing served on 127.0.0.1:${port} within ${sure / 1000} s`);
}

// A heartbeat from outside the browser every second, for tests that look at pages rather than
// at the host's idle exit: the short build's idle limit is shorter than the pages' interval.
export function nabizTutucu(port) {
  let durdu = false;
  const dongu = (async () => {
    while (!durdu) {
      try {
        await getir(port, '/__nabiz');
      } catch { /* the test itself will tell */ }
      await uyu(1000);
    }
  })();
  return async () => {
    durdu = true;
    await dongu;
  };
}

export function calistir(program, argumanlar, secenekler = {}) {
  const ortam = { ...(secenekler.env ?? process.env), ...YEREL };
  const sonuc = spawnSync(program, argumanlar, { encoding: 'utf8', timeout: 30_000, ...secenekler, env: ortam });
  if (sonuc.error) throw sonuc.error;
  return sonuc;
}

export function dizinSil(dizin) {
  if (dizin) rmSync(dizin, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

// Clean-up that must also run when the test runner is stopped from outside.
const sonIsler = new Set();
export function cikistaYap(is) {
  sonIsler.add(is);
  return () => sonIsler.delete(is);
}
function sonIsleriYap() {
  for (const is of [...sonIsler].reverse()) {
    try {
      is();
    } catch { /* keep going */ }
  }
  sonIsler.clear();
}
process.on('exit', sonIsleriYap);
for (const sinyal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(sinyal, () => {
    sonIsleriYap();
    process.exit(128 + os.constants.signals[sinyal]);
  });
}

// An X server of our own on a display number that it picks itself among the free ones.
export async function xvfbBaslat(boyut = '1600x1000x24') {
  const cocuk = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', boyut, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    detached: true,
    env: { ...process.env, ...YEREL },
  });
  let hataMetni = '';
  cocuk.stdio[2].on('data', (p) => { hataMetni += p; });
  const oldur = () => {
    try {
      process.kill(-cocuk.pid, 'SIGKILL');
    } catch { /* gone */ }
  };
  const kaldir = cikistaYap(oldur);
  const ekran = await new Promise((coz) => {
    let okunan = '';
    const sure = setTimeout(() => coz(null), 15_000);
    cocuk.stdio[3].on('data', (p) => {
      okunan += p;
      if (okunan.includes('\n')) {
        clearTimeout(sure);
        coz(`:${okunan.trim()}`);
      }
    });
    cocuk.on('exit', () => {
      clearTimeout(sure);
      coz(null);
    });
  });
  if (!ekran) {
    oldur();
    kaldir();
    throw new Error(`Xvfb did not start: ${hataMetni.trim()}`);
  }
  return {
    ekran,
    async durdur() {
      const bitti = new Promise((coz) => (cocuk.exitCode !== null || cocuk.signalCode ? coz() : cocuk.once('exit', coz)));
      try {
        process.kill(-cocuk.pid, 'SIGTERM');
      } catch { /* gone */ }
      await Promise.race([bitti, sureSiniri(3000)]);
      oldur();
      kaldir();
    },
  };
}
