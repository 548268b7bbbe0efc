/* Zarvelonikset: dil yardımcıları (kaynak dil Türkçe) */
(function () {
  'use strict';

  // Türkçe metnin sözlük anahtarı: boşluklar tek boşluğa, FNV-1a ve uzunluk (taban 36).
  function anahtar(metin) {
    var s = String(metin).replace(/\s+/g, ' ').trim();
    var h = 2166136261;
    for (var i = 0; i < s.length; i++) {
      h ^= s.charCodeAt(i);
      h = Math.imul(h, 16777619) >>> 0;
    }
    return (h >>> 0).toString(36) + s.length.toString(36);
  }

  // T('Merhaba {0}', 'Ayşe'): sözlükte varsa çeviri, yoksa Türkçe metin.
  function T(metin) {
    var degerler = Array.prototype.slice.call(arguments, 1);
    var sozluk = window.ZARV_CEVIRI || {};
    var m = String(metin);
    var bas = m.match(/^\s*/)[0];
    var son = m.match(/\s*$/)[0];
    var ceviri = sozluk[anahtar(m)];
    var sonuc = ceviri ? bas + ceviri + son : m;
    return sonuc.replace(/\{(\d+)\}/g, function (tam, n) {
      return n < degerler.length ? String(degerler[n]) : tam;
    });
  }

  window.ZARV_YEREL = 'tr-TR';
  window.ZARV_DIL = { kod: 'tr', ad: 'Türkçe', yerel: 'tr-TR', anahtar: anahtar, T: T };
})();
