'use strict';
// The data compiler end to end on a slice of the corpus: the file it writes is
// deterministic, holds every property with its metadata and uses every node shape, and
// its held-out requests are detected as labelled. Detection goes through the engine when
// the module is built, and through the JavaScript test oracle otherwise.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadCorpus, splitCorpus, trainingSet } = require('../../tools/corpus');
const { dataset } = require('../../tools/compiler/default-dataset');
const { buildImage } = require('../../tools/compiler/build');
const { measure } = require('../../tools/compiler/accuracy');
const { loadOracle } = require('../../tools/compiler/oracle');
const { readDataFile } = require('../../tools/lib/datafile-reader');
const { tempDir } = require('./helpers');

// Every third request of the corpus: small enough to build in a few seconds.
const corpus = loadCorpus().filter((_, i) => i % 3 === 0);
const { train, test: heldOut } = splitCorpus(corpus);
const built = buildImage(dataset, trainingSet(train));

function detector(image) {
  let engine = null;
  try {
    const { openEngine, moduleAvailable } = require('../../tools/lib/engine');
    if (moduleAvailable() && require('../../index.js').EngineHashSwig) {
      const file = path.join(tempDir(), 'slice.hash');
      fs.writeFileSync(file, image);
      engine = openEngine(file, { preset: 'MaxPerformance' });
    }
  } catch { engine = null; }
  if (engine) return { how: 'engine', detect: (ev) => engine.detect(ev) };
  const o = loadOracle(image);
  return { how: 'oracle', detect: (ev) => { const r = o.detect(ev); return { value: (n) => { const v = r.values(n); return v && v.length ? v[0] : null; } }; } };
}

test('the same inputs give a byte-identical file', () => {
  const again = buildImage(dataset, trainingSet(train));
  assert.ok(built.image.equals(again.image));
});

test('the file holds the components, the headers they read and every property with its metadata', () => {
  const parsed = readDataFile(built.image);
  assert.deepEqual(parsed.problems, []);
  assert.deepEqual(parsed.components.map((c) => c.name), ['HardwarePlatform', 'Platform', 'Browser', 'Crawler']);
  const headers = Object.fromEntries(parsed.components.map((c) => [c.name, c.pairs.map((p) => p.header)]));
  assert.deepEqual(headers.Platform, ['sec-ch-ua-platform\x1fsec-ch-ua-platform-version', 'User-Agent']);
  assert.deepEqual(headers.HardwarePlatform, ['sec-ch-ua-model\x1fsec-ch-ua-mobile', 'User-Agent']);
  assert.deepEqual(headers.Browser, ['sec-ch-ua-full-version-list', 'User-Agent']);
  assert.deepEqual(headers.Crawler, ['User-Agent']);
  for (const p of dataset.properties) {
    const f = parsed.properties.find((x) => x.name === p.name);
    assert.ok(f, p.name);
    assert.ok(f.description && f.category, `${p.name} has a description and a category`);
  }
  const types = Object.fromEntries(parsed.properties.map((p) => [p.name, p.valueType]));
  assert.equal(types.JavascriptGetHighEntropyValues, 4);
  assert.equal(types.ScreenPixelsWidthJavaScript, 4);
  assert.equal(types.JavaScriptHardwareProfile, 4);
  const shapes = new Set(parsed.nodes.map((n) => n.shape));
  for (const s of ['single', 'list', 'table']) assert.ok(shapes.has(s), `a ${s} node`);
  // Every component's default profile is its unknown profile.
  for (const c of parsed.components) assert.ok(parsed.profiles.some((p) => p.offset === c.defaultProfileOffset));
});

test('held-out requests are detected as labelled', () => {
  const { how, detect } = detector(built.image);
  const report = measure(detect, heldOut);
  const share = Object.fromEntries(report.rows.map((r) => [r.name, r.share]));
  // Thresholds well under what the full corpus reaches: the slice is a third of it.
  const floors = { DeviceType: 0.9, PlatformName: 0.9, BrowserName: 0.9, 'IsCrawler (crawlers)': 0.9, 'IsCrawler (browsers)': 0.9 };
  for (const [name, floor] of Object.entries(floors)) assert.ok(share[name] >= floor, `${name} ${share[name]} through the ${how}`);
});

test('client hints answer where the User-Agent is reduced', () => {
  const { detect } = detector(built.image);
  const ua = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';
  const model = train.find((e) => e.headers['sec-ch-ua-model'] && e.headers['sec-ch-ua-model'] !== '""');
  assert.ok(model, 'a request with a model hint in the slice');
  const r = detect({
    'header.user-agent': ua,
    'header.sec-ch-ua-model': model.headers['sec-ch-ua-model'],
    'header.sec-ch-ua-mobile': model.headers['sec-ch-ua-mobile'],
  });
  assert.equal(r.value('HardwareModel'), model.labels.HardwarePlatform.HardwareModel);
  const win = detect({ 'header.user-agent': ua, 'header.sec-ch-ua-platform': '"Windows"', 'header.sec-ch-ua-platform-version': '"10.0.0"' });
  assert.equal(win.value('PlatformName'), 'Windows');
});
