'use strict';
// The two parsers the report compares, behind one shape: parse(userAgent | evidence) gives
// the raw answers {BrowserName, BrowserVersion, PlatformName, PlatformVersion,
// HardwareVendor, DeviceType, IsCrawler, CrawlerName} as the parser names them (null where it has no
// answer). The report maps these through names.js, for both parsers alike.

const { UAParser } = require('ua-parser-js');
const names = require('./names');

const FIELDS = ['BrowserName', 'BrowserVersion', 'PlatformName', 'PlatformVersion', 'HardwareVendor', 'DeviceType', 'IsCrawler', 'CrawlerName'];

const known = (v) => (v === null || v === undefined || v === '' || v === 'Unknown' ? null : v);

// This project through the native module on a data file.
function projectParser(file, { preset = 'MaxPerformance' } = {}) {
  const { openEngine } = require('../lib/engine');
  const { detect } = openEngine(file, { preset });
  return {
    name: 'this project',
    parse(input) {
      const ev = typeof input === 'string' ? { 'header.user-agent': input } : input;
      const r = detect(ev);
      const out = {};
      for (const f of FIELDS) out[f] = known(r.value(f));
      return out;
    },
  };
}

// ua-parser-js 1.x on the User-Agent (it reads no other header). It gives no crawler
// verdict, and no device type for desktops (an absent type is taken as Desktop).
function uaParserJs() {
  const parser = new UAParser();
  return {
    name: 'ua-parser-js',
    version: require('ua-parser-js/package.json').version,
    parse(input) {
      const ua = typeof input === 'string' ? input
        : input['header.user-agent'] || input['header.User-Agent'] || '';
      const r = parser.setUA(ua).getResult();
      return {
        BrowserName: known(r.browser.name),
        BrowserVersion: known(r.browser.version),
        PlatformName: known(r.os.name),
        PlatformVersion: known(r.os.version),
        HardwareVendor: known(r.device.vendor),
        DeviceType: names.uaParserJsDeviceType(r.device.type),
        IsCrawler: null,
        CrawlerName: null,
      };
    },
  };
}

module.exports = { projectParser, uaParserJs, FIELDS };
