'use strict';
// Loading the module: the exported classes in their order, construction rules, and
// loading in several worker threads at once, each its own context sharing the one
// process-wide type table.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { loadModule, root, modulePath, hasFixture, fixturePath } = require('./module-helpers');

const m = loadModule();

const exportOrder = [
  'MapStringStringSwig', 'VectorStringSwig', 'RequiredPropertiesConfigSwig', 'StringValueSwig',
  'BoolValueSwig', 'IntegerValueSwig', 'VectorStringValuesSwig', 'DoubleValueSwig',
  'ResultsBaseSwig', 'Date', 'PropertyMetaDataSwig', 'ComponentMetaDataSwig',
  'ProfileMetaDataSwig', 'UTF8StringSwig', 'ValueMetaDataKeySwig', 'ValueMetaDataSwig',
  'ComponentMetaDataCollectionSwig', 'PropertyMetaDataCollectionSwig',
  'ProfileMetaDataCollectionSwig', 'ValueMetaDataCollectionSwig', 'MetaDataSwig',
  'EngineBaseSwig', 'ConfigBaseSwig', 'ConfigDeviceDetectionSwig', 'EvidenceBaseSwig',
  'EvidenceDeviceDetectionSwig', 'EngineDeviceDetectionSwig', 'ResultsDeviceDetectionSwig',
  'ResultsHashSwig', 'CollectionConfigSwig', 'ConfigHashSwig', 'EngineHashSwig',
  'ResultsHashSerializer', 'Transform'];

test('the package exports the classes in export order', () => {
  const names = Object.keys(m);
  assert.deepEqual(names, exportOrder);
  for (const name of names) {
    assert.equal(typeof m[name], 'function');
    assert.equal(m[name].name, name);
  }
});

const notConstructible = ['ResultsBaseSwig', 'Date', 'PropertyMetaDataSwig', 'ComponentMetaDataSwig',
  'ProfileMetaDataSwig', 'ValueMetaDataSwig', 'ComponentMetaDataCollectionSwig',
  'PropertyMetaDataCollectionSwig', 'ProfileMetaDataCollectionSwig', 'ValueMetaDataCollectionSwig',
  'MetaDataSwig', 'EngineBaseSwig', 'ConfigBaseSwig', 'ConfigDeviceDetectionSwig',
  'EngineDeviceDetectionSwig', 'ResultsDeviceDetectionSwig', 'ResultsHashSwig'];

test('classes without a constructor refuse, with or without new', () => {
  for (const name of notConstructible) {
    const text = `Class ${name} can not be instantiated`;
    assert.throws(() => new m[name](), { message: text });
    assert.throws(() => m[name](1, 2), { message: text });
  }
});

test('constructible classes made with new own a native object', () => {
  const noArgs = ['MapStringStringSwig', 'VectorStringSwig', 'RequiredPropertiesConfigSwig',
    'StringValueSwig', 'BoolValueSwig', 'IntegerValueSwig', 'VectorStringValuesSwig',
    'DoubleValueSwig', 'UTF8StringSwig', 'EvidenceBaseSwig', 'EvidenceDeviceDetectionSwig',
    'CollectionConfigSwig', 'ConfigHashSwig', 'ResultsHashSerializer', 'Transform'];
  for (const name of noArgs) {
    const obj = new m[name]();
    assert.equal(obj.equals(obj), true, name);
    assert.notEqual(obj.getCPtr(), 0, name);
    assert.throws(() => m[name](), { message: `Illegal call of constructor _wrap_new_${name}.` });
  }
  assert.throws(() => new m.StringValueSwig(1), { message: 'Illegal number of arguments for _wrap_new_StringValueSwig.' });
  assert.throws(() => new m.EngineHashSwig(), { message: 'Illegal arguments for construction of _exports_EngineHashSwig' });
});

test('the module loads in several workers at once and works in each', async () => {
  const script = `
    const { parentPort, workerData } = require('node:worker_threads');
    process.env.QVX_MODULE_PATH = workerData.modulePath;
    const m = require(workerData.root);
    const out = { classes: Object.keys(m).length };
    const map = new m.MapStringStringSwig();
    for (let i = 0; i < 2000; i++) { const e = new m.MapStringStringSwig(map); e.set('k', String(i)); }
    out.map = map.size();
    if (workerData.fixture && m.EngineHashSwig) {
      const config = new m.ConfigHashSwig();
      config.setUsePerformanceGraph(true);
      const engine = new m.EngineHashSwig(workerData.fixture, config, new m.RequiredPropertiesConfigSwig());
      const evidence = new m.EvidenceDeviceDetectionSwig();
      evidence.set('header.user-agent', 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1');
      const results = engine.process(evidence);
      out.deviceId = results.getDeviceId();
      out.vendor = results.getValueAsString('HardwareVendor').getValue();
      out.key = m.EngineDeviceDetectionSwig.defaultElementDataKey;
    }
    // Leave live proxies behind: the worker's cleanup must free them.
    globalThis.keep = [map, new m.VectorStringSwig(3)];
    parentPort.postMessage(out);
  `;
  const workerData = { root, modulePath, fixture: hasFixture() ? fixturePath() : null };
  const runs = Array.from({ length: 4 }, () => new Promise((resolve, reject) => {
    const w = new Worker(script, { eval: true, workerData });
    let message;
    w.on('message', (msg) => { message = msg; });
    w.on('error', reject);
    w.on('exit', (code) => (code === 0 ? resolve(message) : reject(new Error(`worker exit ${code}`))));
  }));
  const results = await Promise.all(runs);
  for (const r of results) {
    assert.equal(r.classes, Object.keys(m).length);
    assert.equal(r.map, 0);
    if (workerData.fixture) {
      assert.match(r.deviceId, /12280/);
      assert.equal(r.vendor, 'Apple');
      assert.equal(r.key, 'device');
    }
  }
  // The main context still works after the workers' environments were torn down.
  const v = new m.VectorStringSwig(2);
  assert.equal(v.size(), 2);
});
