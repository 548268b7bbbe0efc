/* Zarvelonikset: İngilizce sözlük (anahtar: Türkçe metnin özeti) */
(function () {
  'use strict';
  window.ZARV_CEVIRI = {
    'tetrl39': 'Home', // Ana sayfa
    'datwe2d': 'Pricing', // Fiyatlandırma
    'dgbiiia': 'About us', // Hakkımızda
    'a6nw6e8': 'Contact', // İletişim
    'cfj4ihg': 'Page not found', // Sayfa bulunamadı
    '1x4tsxzl': 'All rights reserved.', // Tüm hakları saklıdır.
    'qkqpwtm': 'per user per month', // kullanıcı başına aylık
    '1v4d7tng': '{0} – details', // {0} – ayrıntılar
    'vgg1brv': 'All your work under one roof', // Tüm işiniz tek bir çatı altında
    'gdcm1rs': '{0} € per user per month' // Kullanıcı başına aylık {0} €
  };
})();
