/* Zarvelonikset: uygulama kataloğu */
(function () {
  'use strict';
  window.ZARVELONIKSET = {
    ad: 'Zarvelonikset',
    fiyat: { tutar: 10, birim: '€', aciklama: 'kullanıcı başına aylık' },
    apps: [
      { id: 'crm', name: 'Zarv CRM', short: 'CR', color: '#0ea5e9' },
      { id: 'mesaj', name: 'Zarv Mesaj', short: 'Me', color: '#16a34a' },
      { id: 'defter', name: 'Zarv Defter', short: 'De', color: '#d97706' }
    ]
  };
})();
