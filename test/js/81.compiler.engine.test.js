'use strict';
// A compiled data file through the engine: it loads with every preset and detects alike
// with each, its metadata lists the components, the properties with their descriptions
// and categories, the profiles and the values, and the client-hint and JavaScript
// properties work as the engine reads them. Skipped where the module is not built.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadCorpus, splitCorpus, trainingSet } = require('../../tools/corpus');
const { dataset } = require('../../tools/compiler/default-dataset');
const { buildImage } = require('../../tools/compiler/build');
const { openEngine, moduleAvailable, PRESETS } = require('../../tools/lib/engine');
const { tempDir } = require('./helpers');

const available = moduleAvailable() && !!require('../../index.js').EngineHashSwig;
const opts = { skip: available ? false : 'the native module is not built' };

let file = null;
let heldOut = [];
function dataFile() {
  if (file) return file;
  const corpus = loadCorpus().filter((_, i) => i % 5 === 0);
  const split = splitCorpus(corpus);
  heldOut = split.test;
  file = path.join(tempDir(), 'slice.hash');
  fs.writeFileSync(file, buildImage(dataset, trainingSet(split.train)).image);
  return file;
}

const each = (collection, fn) => { for (let i = 0, n = collection.getSize(); i < n; i++) fn(collection.getByIndex(i)); };

test('every preset loads the file and detects as MaxPerformance does', opts, () => {
  const f = dataFile();
  const reference = openEngine(f, { preset: 'MaxPerformance' });
  const sample = heldOut.slice(0, 40);
  const ids = sample.map((e) => reference.detect(e.userAgent).deviceId());
  for (const preset of Object.keys(PRESETS)) {
    const { detect } = openEngine(f, { preset });
    assert.deepEqual(sample.map((e) => detect(e.userAgent).deviceId()), ids, preset);
  }
});

test('metadata lists components, described properties, profiles and values', opts, () => {
  const { engine } = openEngine(dataFile());
  const md = engine.getMetaData();
  const components = [];
  each(md.getComponents(), (c) => components.push(c.getName()));
  assert.deepEqual(components, ['HardwarePlatform', 'Platform', 'Browser', 'Crawler']);
  const properties = new Map();
  each(md.getProperties(), (p) => properties.set(p.getName(), p));
  for (const p of dataset.properties) {
    const m = properties.get(p.name);
    assert.ok(m, p.name);
    assert.ok(m.getDescription().length > 10 && m.getCategory().length > 0, p.name);
  }
  assert.equal(properties.get('HardwareName').getIsList(), true);
  assert.equal(properties.get('JavascriptGetHighEntropyValues').getType(), 'javascript');
  assert.ok(md.getProfiles().getSize() > 100);
  const values = md.getValuesForProperty(properties.get('DeviceType'));
  const names = [];
  each(values, (v) => names.push(v.getName()));
  for (const t of ['Desktop', 'SmartPhone', 'Tablet', 'Crawler', 'Unknown']) assert.ok(names.includes(t), t);
});

test('client hints, the high-entropy snippet and screen overrides', opts, () => {
  const { detect } = openEngine(dataFile());
  const ua = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 Mobile Safari/537.36';
  const alone = detect({ 'header.user-agent': ua, 'cookie.x': '1' });
  assert.match(alone.value('JavascriptGetHighEntropyValues'), /getHighEntropyValues/);
  assert.equal(alone.value('SetHeaderBrowserAccept-CH'), 'sec-ch-ua-full-version-list');
  // Every hint the Accept-CH values name has arrived: the snippet is no longer needed.
  const all = detect({
    'header.user-agent': ua,
    'header.sec-ch-ua-full-version-list': '"Chromium";v="140.0.7339.80", "Google Chrome";v="140.0.7339.80", "Not=A?Brand";v="24.0.0.0"',
    'header.sec-ch-ua-platform': '"Windows"', 'header.sec-ch-ua-platform-version': '"10.0.0"',
    'header.sec-ch-ua-model': '""', 'header.sec-ch-ua-mobile': '?0',
  });
  assert.equal(all.value('JavascriptGetHighEntropyValues'), '');
  assert.equal(all.value('PlatformName'), 'Windows');
  // The screen snippet's cookie overrides the profile's width.
  const cookie = detect({ 'header.user-agent': ua, 'cookie.QVX_ScreenPixelsWidth': '412' });
  assert.equal(cookie.value('ScreenPixelsWidth'), '412');
  assert.match(alone.value('ScreenPixelsWidthJavaScript'), /QVX_ScreenPixelsWidth=/);
});
