'use strict';
// The default data through the engine: the in-memory preset (whose load-time node filters
// skip the records of large nodes) and the streamed LowMemory preset give the same device
// for every real request at hand, and the test oracle walks the file as the engine does;
// the metadata; client hints sent as headers, as the page's high-entropy values and as a
// structured User-Agent reach one answer; the JavaScript properties and their overrides.
// Uses data/default.hash, built first when it is missing; skipped where the module is not
// built.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { moduleAvailable, openEngine } = require('../../tools/lib/engine');
const { loadOracle } = require('../../tools/compiler/oracle');
const { loadCorpus } = require('../../tools/corpus');
const { dataset } = require('../../tools/compiler/default-dataset');

let file = null;
let skip = false;
if (!moduleAvailable() || !require('../../index.js').EngineHashSwig) skip = 'the native module is not built';
else {
  try {
    file = require('../../tools/build-default-data').buildDefaultData({ ifMissing: true, quiet: true });
  } catch (e) {
    skip = `data/default.hash cannot be built: ${e.message}`;
  }
}
const opts = { skip };

const REDUCED = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Mobile Safari/537.36';
const each = (collection, fn) => { for (let i = 0, n = collection.getSize(); i < n; i++) fn(collection.getByIndex(i)); };

// Every distinct request of the corpus (browsers of user-agents with the client hints a
// Chromium browser sends, crawler instances of crawler-user-agents), each also by its
// User-Agent alone; top-user-agents; and a reduced User-Agent with every eighth model
// code of the device table as its model hint.
function requests() {
  const out = [];
  const seen = new Set();
  const add = (ev) => { const k = JSON.stringify(ev); if (!seen.has(k)) { seen.add(k); out.push(ev); } };
  for (const e of loadCorpus()) {
    add({ 'header.user-agent': e.userAgent });
    const ev = {};
    for (const [k, v] of Object.entries(e.headers)) ev[`header.${k.toLowerCase()}`] = v;
    add(ev);
  }
  for (const ua of require('top-user-agents')) add({ 'header.user-agent': ua });
  const models = require('../../tools/knowledge/devices').androidModels();
  models.forEach((m, i) => {
    if (i % 8 === 0) add({ 'header.user-agent': REDUCED, 'header.sec-ch-ua-model': `"${m.code}"`, 'header.sec-ch-ua-mobile': '?1' });
  });
  return out;
}

test('MaxPerformance and LowMemory give the same device for every request; the oracle walks as the engine does', opts, () => {
  const max = openEngine(file, { preset: 'MaxPerformance' });
  const low = openEngine(file, { preset: 'LowMemory' });
  const oracle = loadOracle(fs.readFileSync(file));
  const all = requests();
  assert.ok(all.length > 5000, `${all.length} requests`);
  const differ = [];
  for (const ev of all) {
    const id = max.detect(ev).deviceId();
    const lowId = low.detect(ev).deviceId();
    if (lowId !== id) differ.push(`LowMemory ${lowId}, MaxPerformance ${id}: ${JSON.stringify(ev)}`);
    // The oracle leaves a component no header answered at 0 where the engine applies its
    // default profile; every non-empty User-Agent is answered, so the User-Agent alone
    // compares directly.
    if (Object.keys(ev).length === 1) {
      const o = oracle.detect(ev).deviceId;
      if (o !== id) differ.push(`oracle ${o}, engine ${id}: ${ev['header.user-agent']}`);
    }
  }
  assert.deepEqual(differ.slice(0, 10), [], `${differ.length} of ${all.length} differ`);
});

test('metadata: the components, every property described, the value types and DeviceType values', opts, () => {
  const { engine } = openEngine(file);
  const md = engine.getMetaData();
  const components = [];
  each(md.getComponents(), (c) => components.push(c.getName()));
  assert.deepEqual(components, ['HardwarePlatform', 'Platform', 'Browser']);
  const properties = new Map();
  each(md.getProperties(), (p) => properties.set(p.getName(), p));
  for (const p of dataset.properties) {
    const m = properties.get(p.name);
    assert.ok(m, p.name);
    assert.ok(m.getDescription().length > 10 && m.getCategory().length > 0, p.name);
    assert.equal(md.getComponentForProperty(m).getName(), p.component, p.name);
  }
  assert.equal(properties.get('HardwareName').getIsList(), true);
  assert.equal(properties.get('JavascriptGetHighEntropyValues').getType(), 'javascript');
  const names = [];
  each(md.getValuesForProperty(properties.get('DeviceType')), (v) => names.push(v.getName()));
  assert.deepEqual(names.sort(), ['Console', 'Crawler', 'Desktop', 'FeaturePhone', 'SmartPhone', 'SmartTV', 'Tablet', 'Unknown', 'Wearable']);
});

test('client hints as headers, as high-entropy values and as a structured User-Agent give one device', opts, () => {
  const { detect } = openEngine(file);
  const headers = {
    'header.sec-ch-ua-full-version-list': '"Chromium";v="131.0.6778.86", "Google Chrome";v="131.0.6778.86", "Not_A Brand";v="24.0.0.0"',
    'header.sec-ch-ua-platform': '"Android"', 'header.sec-ch-ua-platform-version': '"14.0.0"',
    'header.sec-ch-ua-model': '"SM-S918B"', 'header.sec-ch-ua-mobile': '?1',
  };
  const brands = [{ brand: 'Chromium', version: '131.0.6778.86' }, { brand: 'Google Chrome', version: '131.0.6778.86' }, { brand: 'Not_A Brand', version: '24.0.0.0' }];
  const ghev = { brands, fullVersionList: brands, mobile: true, model: 'SM-S918B', platform: 'Android', platformVersion: '14.0.0' };
  const sua = { browsers: brands.map((b) => ({ brand: b.brand, version: b.version.split('.') })), platform: { brand: 'Android', version: ['14', '0', '0'] }, mobile: 1, model: 'SM-S918B' };
  const fromHeaders = detect({ 'header.user-agent': REDUCED, ...headers });
  const want = { HardwareVendor: 'Samsung', HardwareModel: 'SM-S918B', DeviceType: 'SmartPhone', PlatformVersion: '14', BrowserName: 'Chrome', BrowserVersion: '131' };
  for (const [p, v] of Object.entries(want)) assert.equal(fromHeaders.value(p), v, p);
  const ghevResult = detect({ 'header.user-agent': REDUCED, 'cookie.QVX_gethighentropyvalues': Buffer.from(JSON.stringify(ghev)).toString('base64') });
  const suaResult = detect({ 'header.user-agent': REDUCED, 'query.QVX_structureduseragent': JSON.stringify(sua) });
  assert.equal(ghevResult.deviceId(), fromHeaders.deviceId(), 'high-entropy values');
  assert.equal(suaResult.deviceId(), fromHeaders.deviceId(), 'structured User-Agent');
  assert.notEqual(detect({ 'header.user-agent': REDUCED, 'cookie.x': '1' }).deviceId(), fromHeaders.deviceId(), 'the hints changed the answer');
});

test('the JavaScript properties: asked for until their answer arrives, then overridden', opts, () => {
  const { detect } = openEngine(file);
  const alone = detect({ 'header.user-agent': REDUCED, 'cookie.x': '1' });
  assert.match(alone.value('JavascriptGetHighEntropyValues'), /getHighEntropyValues/);
  assert.equal(alone.value('SetHeaderBrowserAccept-CH'), 'sec-ch-ua-full-version-list');
  assert.match(alone.value('ScreenPixelsWidthJavaScript'), /QVX_ScreenPixelsWidth=/);
  const answered = detect({
    'header.user-agent': REDUCED,
    'header.sec-ch-ua-full-version-list': '"Chromium";v="131.0.6778.86", "Google Chrome";v="131.0.6778.86", "Not_A Brand";v="24.0.0.0"',
    'header.sec-ch-ua-platform': '"Android"', 'header.sec-ch-ua-platform-version': '"14.0.0"',
    'header.sec-ch-ua-model': '"SM-S918B"', 'header.sec-ch-ua-mobile': '?1',
  });
  assert.equal(answered.value('JavascriptGetHighEntropyValues'), '');
  // Firefox sends no client hints: nothing to ask for.
  const firefox = detect('Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:133.0) Gecko/20100101 Firefox/133.0');
  assert.equal(firefox.value('JavascriptGetHighEntropyValues'), '');
  assert.equal(firefox.value('SetHeaderBrowserAccept-CH'), 'Unknown');
  // The screen snippet's cookie gives the width and silences the snippet.
  const cookie = detect({ 'header.user-agent': REDUCED, 'cookie.QVX_ScreenPixelsWidth': '412' });
  assert.equal(cookie.value('ScreenPixelsWidth'), '412');
  assert.equal(cookie.value('ScreenPixelsWidthJavaScript'), '');
});
