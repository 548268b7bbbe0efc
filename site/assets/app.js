/* Zarvelonikset: ortak sayfa davranışları */
(function () {
  'use strict';

  // Alt bilgideki yıl.
  var yil = document.getElementById('yil');
  if (yil) yil.textContent = String(new Date().getFullYear());

  // Bulunulan sayfanın bağlantısını işaretle.
  var burasi = location.href.split('#')[0];
  var baglantilar = document.querySelectorAll('.menu a, .altmenu a');
  for (var i = 0; i < baglantilar.length; i++) {
    if (baglantilar[i].href.split('#')[0] === burasi) {
      baglantilar[i].setAttribute('aria-current', 'page');
    }
  }

  // Uygulama kartlarına katalogdaki renk ve adı ver.
  var dil = window.ZARV_DIL;
  var T = (dil && dil.T) || function (metin) { return metin; };
  var katalog = window.ZARVELONIKSET;
  var uygulamalar = (katalog && katalog.apps) || [];
  var kartlar = document.querySelectorAll('[data-uygulama]');
  for (var k = 0; k < kartlar.length; k++) {
    for (var j = 0; j < uygulamalar.length; j++) {
      if (uygulamalar[j].id === kartlar[k].getAttribute('data-uygulama')) {
        kartlar[k].style.setProperty('--renk', uygulamalar[j].color);
        kartlar[k].title = T('{0} – ayrıntılar', uygulamalar[j].name);
      }
    }
  }
})();
