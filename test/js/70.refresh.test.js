'use strict';
// Reloading the data: from the engine's own file, from another file and from memory,
// while results from before stay readable.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { loadModule, hasFixture, fixturePath, throwsText, detectionConfig } = require('./module-helpers');

const m = loadModule();
const skip = (!m.EngineHashSwig && 'the hash engine is not built') ||
  ((!hasFixture() || !hasFixture('tiny')) && 'the fixtures are not built');

const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';

test('refreshData from files and from a Buffer keeps old results readable', { skip }, () => {
  const engine = new m.EngineHashSwig(fixturePath(), detectionConfig(m), new m.RequiredPropertiesConfigSwig());
  const before = engine.process(iPhone);
  const vendor = before.getValueAsString('HardwareVendor').getValue();
  const collection = engine.getMetaData().getProperties();
  const size = collection.getSize();

  engine.refreshData();
  const bytes = fs.readFileSync(fixturePath());
  engine.refreshData(bytes, bytes.length);
  engine.refreshData(new Uint8Array(bytes), bytes.length);
  assert.equal(engine.getProduct(), 'Quorvex Basic Test Data');
  assert.equal(engine.process(iPhone).getValueAsString('HardwareVendor').getValue(), vendor);

  // Failures leave the active data in place.
  assert.throws(() => engine.refreshData('/nonexistent/file.hash'), Error);
  assert.throws(() => engine.refreshData(bytes.subarray(0, 100), 100), Error);
  assert.equal(engine.process(iPhone).getValueAsString('HardwareVendor').getValue(), vendor);
  throwsText(assert, () => engine.refreshData(bytes, bytes.length + 1),
    "in method 'EngineHashSwig_refreshData', argument 3 of type 'long'");
  throwsText(assert, () => engine.refreshData(5), 'Illegal arguments for function refreshData.');
  throwsText(assert, () => engine.refreshData('a', 'b'), 'Illegal arguments for function refreshData.');
  assert.equal(before.getDeviceId(), engine.process(iPhone).getDeviceId());

  // Another file; it keeps the active property selection, and results and collections
  // from before answer from the data they were made from.
  engine.refreshData(fixturePath('tiny'));
  assert.equal(engine.getProduct(), 'Quorvex Tiny');
  assert.equal(before.getValueAsString('HardwareVendor').getValue(), vendor);
  assert.equal(collection.getSize(), size);
  assert.ok(engine.getMetaData().getProperties().getSize() !== size || size === 0);
});
