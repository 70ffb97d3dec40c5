'use strict';
// Data files made to cost: the refusals a user-supplied file or buffer can meet name
// their source, a refused reload keeps the active data, and files whose header names
// claim far more than they hold are refused as corrupt rather than allocated for
// (the property-profile index, which the module does not build, is bounded in
// test/cpp/hashLimits_test.cpp). None of this is timed; a file that made the loader take minutes or
// gigabytes would fail the suite by its own length.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writeDataFile } = require('../../tools/lib/datafile-writer');
const { tempDir, collectionHeaders, smallModel } = require('./helpers');
const { loadModule, hasFixture, fixturePath, detectionConfig } = require('./module-helpers');

const m = loadModule();
const skip = (!m.EngineHashSwig && 'the hash engine is not built') || (!hasFixture() && 'the fixtures are not built');

const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';
const BAD_FORMAT = /The data was not in the correct format\./;

function config(preset = 'setMaxPerformance') {
  const c = detectionConfig(m);
  c[preset]();
  return c;
}

const fromBuffer = (bytes, preset) => new m.EngineHashSwig(bytes, bytes.length, config(preset), new m.RequiredPropertiesConfigSwig());
const fromFile = (file, preset) => new m.EngineHashSwig(file, config(preset), new m.RequiredPropertiesConfigSwig());

test('every refusal of a file or a buffer names it, and a refused reload keeps the data', { skip }, () => {
  const dir = tempDir('qvx-hostile-');
  const valid = fs.readFileSync(fixturePath());
  const damaged = {
    sevens: Buffer.alloc(5000, 7),
    empty: Buffer.alloc(0),
    header: valid.subarray(0, 100),
    truncated: valid.subarray(0, valid.length - 7),
    version: Buffer.from(valid),
    collection: Buffer.from(valid),
    shifted: Buffer.from(valid),
  };
  damaged.version.writeInt32LE(3, 0);
  damaged.collection.writeUInt32LE(0xfffffff0, 74 + 12 * 7);
  // The last collection said to start one byte sooner: a file was read at the shifted
  // offsets where a memory image was refused.
  damaged.shifted.writeUInt32LE(damaged.shifted.readUInt32LE(74 + 12 * 8) - 1, 74 + 12 * 8);
  const engine = fromFile(fixturePath());
  const want = engine.process(iPhone).getDeviceId();
  for (const [name, bytes] of Object.entries(damaged)) {
    const file = path.join(dir, `${name}.hash`);
    fs.writeFileSync(file, bytes);
    const memory = `memory image of ${bytes.length} bytes`;
    const checks = [
      [() => fromFile(file), file],
      [() => fromFile(file, 'setLowMemory'), file],
      [() => fromBuffer(bytes), memory],
      [() => engine.refreshData(file), file],
      [() => engine.refreshData(bytes, bytes.length), memory],
    ];
    for (const [load, source] of checks) {
      assert.throws(load, (e) => {
        assert.ok(e instanceof Error);
        assert.ok(e.message.includes(source), `${name}: ${e.message}`);
        assert.doesNotMatch(e.message, /'null'/, name);
        return true;
      }, name);
    }
    assert.equal(engine.process(iPhone).getDeviceId(), want, `${name}: the old data still serves`);
  }
  // Bytes after the last collection: a memory image (and a file read whole, as MaxPerformance
  // does) must end with its last collection; read from the file, the bytes are never reached.
  const overlong = path.join(dir, 'overlong.hash');
  const overlongBytes = Buffer.concat([valid, Buffer.alloc(3)]);
  fs.writeFileSync(overlong, overlongBytes);
  assert.throws(() => fromFile(overlong), (e) => e.message.includes(overlong));
  assert.throws(() => fromBuffer(overlongBytes), (e) => e.message.includes(`memory image of ${overlongBytes.length} bytes`));
  assert.throws(() => engine.refreshData(overlong), (e) => e.message.includes(overlong));
  const fileBacked = fromFile(fixturePath(), 'setLowMemory');
  fileBacked.refreshData(overlong);
  assert.equal(fileBacked.process(iPhone).getDeviceId(), want);
  assert.equal(fromFile(overlong, 'setBalanced').process(iPhone).getDeviceId(), want);
  const missing = path.join(dir, 'missing.hash');
  assert.throws(() => fromFile(missing), (e) => e.message.includes(`'${missing}'`));
  assert.throws(() => engine.refreshData(missing), (e) => e.message.includes(`'${missing}'`));
  assert.equal(engine.process(iPhone).getDeviceId(), want);
});

// The engine's header evidence keys.
function headerKeys(engine) {
  const keys = engine.getKeys();
  return Array.from({ length: keys.size() }, (_, i) => keys.get(i)).filter((k) => k.startsWith('header.'));
}

// One component reading many headers; each pair's key is then pointed somewhere else.
function manyHeaders(count, extraString) {
  const model = smallModel({ strings: [extraString] });
  model.components[0].headers = Array.from({ length: count }, (_, i) => ({ name: `h${String(i).padStart(3, '0')}`, performance: 'root' }));
  const image = Buffer.from(writeDataFile(model));
  const h = collectionHeaders(image);
  const strings = image.subarray(h.strings.start, h.strings.start + h.strings.length);
  const setKey = (i, key) => image.writeInt32LE(key, h.components.start + 11 + 8 * i);
  const extraAt = strings.indexOf(Buffer.from(extraString)) - 2;
  return { image, strings, setKey, extraAt, h };
}

test('header names that overlap one another are refused; repeated names cost nothing', { skip: !m.EngineHashSwig && 'the hash engine is not built' }, () => {
  // Every pair names the same string: one header, however many pairs.
  const same = manyHeaders(200, 'x'.repeat(300));
  const first = same.strings.indexOf(Buffer.from('h000\0')) - 2;
  for (let i = 0; i < 200; i++) same.setKey(i, first);
  const engine = fromBuffer(same.image);
  assert.deepEqual(headerKeys(engine), ['header.HTTP_h000']);

  // Pairs naming records that start one byte after another inside one long string:
  // the names add up to far more bytes than the strings collection holds.
  const overlap = manyHeaders(60, '\u0001'.repeat(1500));
  for (let i = 0; i < 60; i++) overlap.setKey(i, overlap.extraAt + i);
  assert.ok(overlap.h.strings.length < 60 * 259);
  assert.throws(() => fromBuffer(overlap.image), BAD_FORMAT);
  assert.throws(() => fromBuffer(overlap.image, 'setLowMemory'), BAD_FORMAT);
});

test('thousands of distinct headers and pseudo-headers load', { skip: !m.EngineHashSwig && 'the hash engine is not built' }, () => {
  const model = smallModel();
  const names = Array.from({ length: 3000 }, (_, i) => `x-h${i}`);
  model.components[0].headers = [
    { name: 'User-Agent', performance: 'root' },
    ...names.map((name) => ({ name, performance: 'root' })),
    ...Array.from({ length: 500 }, (_, i) => ({ name: [names[i], names[i + 1], `seg-${i}`], performance: 'root' })),
  ];
  const engine = fromBuffer(writeDataFile(model));
  const headers = headerKeys(engine);
  // Every header, the segment-only ones too, and no pseudo-header among the keys.
  assert.equal(headers.length, 1 + 3000 + 500);
  assert.ok(headers.includes('header.HTTP_seg-499'));
  const evidence = new m.EvidenceDeviceDetectionSwig();
  evidence.set('header.user-agent', 'xxabcxx');
  evidence.set('header.x-h2999', 'abc');
  assert.equal(engine.process(evidence).getDeviceId(), '2');
});

test('many properties whose names begin with one another load, with the overridable ones as before', { skip: !m.EngineHashSwig && 'the hash engine is not built' }, () => {
  // Names over two letters, so that most begin with others; JavaScript ones among them.
  let seed = 99;
  const r = (n) => { seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0; return (seed >>> 16) % n; };
  const names = new Set();
  while (names.size < 3000) names.add(Array.from({ length: 1 + r(12) }, () => 'ab'[r(2)]).join(''));
  const props = [...names].map((name) => ({ name, component: 'C', valueType: r(3) === 0 ? 'javascript' : 'string' }));
  const model = smallModel();
  model.properties = props;
  model.profiles = [{ id: 1, component: 'C', values: { [props[0].name]: 'one' } }, { id: 2, component: 'C', values: { [props[1].name]: 'two' } }];
  const engine = fromBuffer(writeDataFile(model));
  // The rule: the first longer-named property (in name order) beginning with the name
  // decides, or the property itself when there is none.
  const available = [...props].sort((x, y) => (x.name < y.name ? -1 : x.name > y.name ? 1 : 0));
  const want = available.filter((p) => {
    const sibling = available.find((q) => q.name.length > p.name.length && q.name.startsWith(p.name));
    return (sibling || p).valueType === 'javascript';
  }).map((p) => `cookie.QVX_${p.name}`);
  const keys = engine.getKeys();
  const got = Array.from({ length: keys.size() }, (_, i) => keys.get(i))
    .filter((k) => k.startsWith('cookie.QVX_') && names.has(k.slice(11)));
  assert.deepEqual(got.sort(), want.sort());
  assert.equal(engine.process('x').getProperties().size(), 3000);
});

test('a detection failing on damaged data names the data too', { skip }, () => {
  const image = Buffer.from(fs.readFileSync(fixturePath()));
  const roots = collectionHeaders(image).rootNodes;
  // Every root leads past the end of the nodes collection.
  for (let at = roots.start; at < roots.start + roots.length; at += 4) image.writeInt32LE(0x7fff0000, at);
  const dir = tempDir('qvx-hostile-');
  const file = path.join(dir, 'roots.hash');
  fs.writeFileSync(file, image);
  for (const [engine, source] of [[fromBuffer(image), `memory image of ${image.length} bytes`], [fromFile(file, 'setLowMemory'), file]]) {
    assert.throws(() => engine.process(iPhone), (e) => {
      assert.match(e.message, /^Offset used to retrieve an item from a collection was out of range\./);
      assert.ok(e.message.includes(source), e.message);
      return true;
    });
  }
});
