'use strict';
// A user's own tables (`npm run build-data -- --extra FILE --out OUT`): extra browsers,
// crawlers, devices and platforms compile beside the stock tables, win where they name
// the same token, and leave everything else as the stock data answers it; detected
// through DeviceDetector. Refused tables name what is wrong.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { tempDir } = require('./helpers');
const { checkExtra } = require('../../tools/compiler/extra');

const ROOT = path.join(__dirname, '..', '..');
const available = (() => { try { return !!require('../../index.js').EngineHashSwig; } catch { return false; } })();
const has = (cmd) => spawnSync('sh', ['-c', `command -v ${cmd}`]).status === 0;

const CHROME = 'Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile Safari/537.36';
const EXTRA = `module.exports = {
  browsers: [
    { name: 'Acme Shop', vendor: 'Acme', tier: 'app', tokens: ['AcmeShop/'], versions: { first: 1, last: 30 } },
    // The stock table's Edge token, claimed by another entry.
    { name: 'Acme Edge', vendor: 'Acme', tier: 'browser', tokens: [' Edg/'], versions: { first: 1, last: 300 } },
  ],
  crawlers: [
    { name: 'Acme Uptime', tokens: ['AcmeUptime/'] },
    { name: 'Acme Fetcher', tokens: ['curl/'] },
  ],
  devices: { models: [{ code: 'ACME-T10', vendor: 'Acme', name: 'Acme Terminal 10', form: 'Tablet' }] },
  platforms: { userAgent: [{ name: 'AcmeOS', vendor: 'Acme', tier: 'os', tokens: ['AcmeOS/'], versions: [['3.', '3']] }] },
};
`;

test('extra tables compile beside the stock ones and win where they conflict', {
  skip: (!available && 'the native module is not built') || (!has('npm') && 'npm is missing'), timeout: 5 * 60 * 1000,
}, () => {
  const dir = tempDir('qvx-extra-');
  const extra = path.join(dir, 'own-tables.js');
  fs.writeFileSync(extra, EXTRA);
  const out = path.join(dir, 'own.hash');
  const built = spawnSync('npm', ['run', '--silent', 'build-data', '--', '--extra', extra, '--out', out, '--quiet'],
    { cwd: ROOT, encoding: 'utf8', timeout: 5 * 60 * 1000 });
  assert.equal(built.status, 0, built.stdout + built.stderr);

  const { DeviceDetector } = require('../../index.js');
  const own = new DeviceDetector({ dataFile: out });
  const stock = new DeviceDetector();
  const pick = (r, names) => Object.fromEntries(names.map((n) => [n, r[n]]));
  const cases = [
    [`${CHROME.replace('SM-S918B', 'ACME-T10')} AcmeShop/4.2`,
      { BrowserName: 'Acme Shop', BrowserVersion: '4', BrowserVendor: 'Acme', HardwareVendor: 'Acme', DeviceType: 'Tablet', IsCrawler: false }],
    ['AcmeUptime/1.0 (+https://acme.example/uptime)', { IsCrawler: true, CrawlerName: 'Acme Uptime', DeviceType: 'Crawler' }],
    ['curl/8.4.0', { IsCrawler: true, CrawlerName: 'Acme Fetcher' }],
    [`${CHROME.replace('Mobile Safari/537.36', 'Safari/537.36 Edg/124.0.0.0')}`, { BrowserName: 'Acme Edge', BrowserVersion: '124' }],
    ['Mozilla/5.0 (AcmeOS/3.1; rv:1) Gecko/20100101 Firefox/128.0', { PlatformName: 'AcmeOS', PlatformVersion: '3' }],
  ];
  for (const [ua, want] of cases) {
    assert.deepEqual(pick(own.detect(ua), Object.keys(want)), want, ua);
    assert.notDeepEqual(pick(stock.detect(ua), Object.keys(want)), want, `the stock data does not say so: ${ua}`);
  }
  // Requests the extra tables do not name are answered as the stock data answers them.
  const names = stock.properties.filter((p) => own.properties.includes(p));
  for (const ua of require('../../bench/user-agents').benchUserAgents().slice(0, 300)) {
    if (/AcmeShop|AcmeUptime|curl\/| Edg\/|ACME-T10|AcmeOS/.test(ua)) continue;
    assert.deepEqual(pick(own.detect(ua), names), pick(stock.detect(ua), names), ua);
  }

  // A refused module: the build names the problem and writes nothing.
  fs.writeFileSync(extra, "module.exports = { browsers: [{ name: 'X', vendor: 'Y', tier: 'engine', tokens: ['X/'], versions: { first: 1, last: 2 } }] };\n");
  const refused = spawnSync(process.execPath, [path.join(ROOT, 'tools', 'build-default-data.js'), '--extra', extra, '--out', path.join(dir, 'no.hash')],
    { encoding: 'utf8' });
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /build-default-data: extra tables: browsers\[0\] \(X\): tier must be app, browser, legacy/);
  assert.equal(fs.existsSync(path.join(dir, 'no.hash')), false);
});

test('extra tables that cannot compile are refused by name', () => {
  const browser = { name: 'B', vendor: 'V', tier: 'app', tokens: ['B/'], versions: { first: 1, last: 9 } };
  for (const [extra, message] of [
    [{ browser: [] }, /exports browser; the tables are browsers, crawlers, devices, platforms/],
    [{ browsers: [{ ...browser, versions: undefined }] }, /browsers\[0\] \(B\): tokens are followed by a version/],
    [{ browsers: [{ ...browser, tokens: [''] }] }, /browsers\[0\] \(B\)\.tokens: must be an array of non-empty texts/],
    [{ browsers: [{ ...browser, name: 'Safari' }] }, /Safari is read by rules of its own/],
    [{ crawlers: [{ name: 'C', tokens: [] }] }, /crawlers\[0\] \(C\): needs at least one token/],
    [{ crawlers: [{ name: 5, tokens: ['x'] }] }, /crawlers\[0\]: name must be a text, or null/],
    [{ devices: { models: [{ code: 'X1', vendor: 'V', form: 'Phone' }] } }, /devices\.models\[0\]: form must be one of/],
    [{ platforms: { userAgent: [{ name: 'P', vendor: 'V', tier: 'os', tokens: ['P/'], versions: [['1.']] }] } }, /versions must be \[\[text/],
  ]) {
    assert.throws(() => checkExtra(extra), message, JSON.stringify(extra));
  }
  assert.doesNotThrow(() => checkExtra({ browsers: [browser], crawlers: [{ name: null, tokens: ['-probe/'] }] }));
});
