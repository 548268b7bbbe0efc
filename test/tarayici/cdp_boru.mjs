// Headless Chromium over the DevTools protocol on a pipe, without a test framework in between.
// Playwright keeps every page it drives counted as visible (its focus emulation holds the page
// as if captured), so a page that really goes to the background needs a bare connection.
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import {
  TARAYICI, TARAYICI_ANAHTARLARI, bekleEsZamanli, cikistaYap, dizinSil, geciciDizin, komutSatiriIceren, sureSiniri,
} from './destek.mjs';

export class CdpTarayici extends EventEmitter {
  static async baslat() {
    const profil = geciciDizin('cdp-profil');
    const cocuk = spawn(TARAYICI, [
      ...TARAYICI_ANAHTARLARI, '--no-first-run', '--headless', '--remote-debugging-pipe',
      `--user-data-dir=${profil}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'], detached: true });
    const tarayici = new CdpTarayici(cocuk, profil);
    try {
      // Any answer tells that the pipe is up.
      await tarayici.gonder('Browser.getVersion', {}, undefined, 30_000);
    } catch (hata) {
      await tarayici.kapat();
      throw new Error(`${TARAYICI} gave no DevTools pipe: ${hata.message}`);
    }
    return tarayici;
  }

  constructor(cocuk, profil) {
    super();
    this.cocuk = cocuk;
    this.profil = profil;
    this.sira = 0;
    this.bekleyenler = new Map();
    this.kaldir = cikistaYap(() => {
      this.oldur();
      bekleEsZamanli(() => komutSatiriIceren(profil).length === 0, 3000);
      dizinSil(profil);
    });
    let artan = '';
    cocuk.stdio[4].on('data', (parca) => {
      artan += parca.toString('utf8');
      for (let son = artan.indexOf('\0'); son >= 0; son = artan.indexOf('\0')) {
        const ileti = JSON.parse(artan.slice(0, son));
        artan = artan.slice(son + 1);
        const bekleyen = ileti.id !== undefined && this.bekleyenler.get(ileti.id);
        if (bekleyen) {
          this.bekleyenler.delete(ileti.id);
          bekleyen(ileti);
        } else if (ileti.method) {
          this.emit('olay', ileti);
        }
      }
    });
    cocuk.stdio[3].on('error', () => {});
    cocuk.on('exit', () => {
      for (const bekleyen of this.bekleyenler.values()) bekleyen({ error: { message: 'browser ended' } });
      this.bekleyenler.clear();
    });
  }

  // One command; `oturum` is a page session from Target.attachToTarget (flatten).
  async gonder(yontem, parametreler = {}, oturum = undefined, sure = 10_000) {
    const id = ++this.sira;
    const ileti = { id, method: yontem, params: parametreler };
    if (oturum) ileti.sessionId = oturum;
    const yanit = new Promise((coz) => this.bekleyenler.set(id, coz));
    this.cocuk.stdio[3].write(JSON.stringify(ileti) + '\0');
    const sonuc = await Promise.race([yanit, sureSiniri(sure, { error: { message: `no answer in ${sure} ms` } })]);
    this.bekleyenler.delete(id);
    if (sonuc.error) throw new Error(`${yontem}: ${sonuc.error.message}`);
    return sonuc.result;
  }

  // A new tab; it comes to the front of the window and sends the tab before it to the back.
  async sekmeAc(adres) {
    const { targetId } = await this.gonder('Target.createTarget', { url: adres });
    const { sessionId } = await this.gonder('Target.attachToTarget', { targetId, flatten: true });
    return { hedef: targetId, oturum: sessionId };
  }

  async degerlendir(oturum, ifade) {
    const { result, exceptionDetails } = await this.gonder('Runtime.evaluate', { expression: ifade, returnByValue: true }, oturum);
    if (exceptionDetails) throw new Error(`${ifade}: ${exceptionDetails.text}`);
    return result.value;
  }

  oldur() {
    try {
      process.kill(-this.cocuk.pid, 'SIGKILL');
    } catch { /* gone */ }
  }

  async kapat() {
    const bitti = new Promise((coz) => (this.cocuk.exitCode !== null || this.cocuk.signalCode ? coz() : this.cocuk.once('exit', coz)));
    await this.gonder('Browser.close', {}, undefined, 3000).catch(() => {});
    await Promise.race([bitti, sureSiniri(5000)]);
    this.oldur();
    this.kaldir();
    dizinSil(this.profil);
  }
}
