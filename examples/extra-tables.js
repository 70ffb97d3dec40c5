'use strict';
// A user's own tables for the data compiler:
//   npm run build-data -- --extra examples/extra-tables.js --out build/own.hash
// then new DeviceDetector({ dataFile: 'build/own.hash' }). docs/compiler.md describes
// the shapes; each table is optional.
module.exports = {
  // The app's own in-app browser: "... Mobile Safari/537.36 AcmeShop/4.2" is BrowserName
  // "Acme Shop", BrowserVersion "4", whatever engine token the request also carries.
  browsers: [
    { name: 'Acme Shop', vendor: 'Acme', tier: 'app', tokens: ['AcmeShop/'], versions: { first: 1, last: 30 } },
  ],
  // The company's uptime monitor: IsCrawler true, CrawlerName "Acme Uptime".
  crawlers: [
    { name: 'Acme Uptime', tokens: ['AcmeUptime/'] },
  ],
  // A device of the company's own fleet, by its Android model code.
  devices: {
    models: [{ code: 'ACME-T10', vendor: 'Acme', name: 'Acme Terminal 10', form: 'Tablet' }],
  },
};
