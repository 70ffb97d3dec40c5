'use strict';
// Loading the module: the exported classes in their order, construction rules, loading
// in several worker threads at once, each its own context sharing the one process-wide
// type table; which prebuilt file fits a Node, and the exports where no module fits.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { Worker } = require('node:worker_threads');
const { selectPrebuild } = require('../../lib/native-lookup');
const { tempDir } = require('./helpers');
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

// The prebuilt file chosen for a running Node, from a folder of tagged names.
test('a prebuild is chosen by name, ABI or Node-API, and C library', () => {
  const dir = tempDir('qvx-prebuilds-');
  fs.mkdirSync(path.join(dir, 'linux-x64'));
  for (const f of ['A.abi115.glibc.node', 'A.abi127.glibc.node', 'A.napi.glibc.node', 'A.napi.node', 'A.abi115.musl.node',
    'A.node', 'AB.napi.glibc.node', 'B.abi131.glibc.node', 'A.abi131.glibc.node.tmp']) {
    fs.writeFileSync(path.join(dir, 'linux-x64', f), '');
  }
  const target = (abi, libc, napi = true) => ({ platform: 'linux', arch: 'x64', abi, napi, runtime: 'node', libc });
  const cases = [
    [target('115', 'glibc'), 'A.abi115.glibc.node'], // the ABI's own file before the Node-API one
    [target('127', 'glibc'), 'A.abi127.glibc.node'],
    [target('131', 'glibc'), 'A.napi.glibc.node'], // no file for the ABI: Node-API, the libc-tagged one first
    [target('131', 'musl'), 'A.napi.node'],
    [target('115', 'musl'), 'A.abi115.musl.node'],
    [target('131', 'glibc', false), null], // a Node without Node-API takes only its ABI's file
    [{ ...target('115', 'glibc'), arch: 'arm64' }, null], // another platform folder
  ];
  for (const [t, expected] of cases) {
    const { file } = selectPrebuild(dir, 'A', t);
    assert.equal(file && path.basename(file), expected, `${t.arch} abi${t.abi} ${t.libc} napi:${t.napi}`);
  }
  assert.deepEqual(selectPrebuild(dir, 'A', target('115', 'glibc')).seen.sort(),
    ['A.abi115.glibc.node', 'A.abi115.musl.node', 'A.abi127.glibc.node', 'A.napi.glibc.node', 'A.napi.node', 'A.node']);
});

// A copy of the package's JavaScript with no native module anywhere, in a checkout and
// installed under node_modules: the 34 exports are stand-ins that throw one Error, whose
// advice is the checkout's CMake build or the installed package's build-native script.
test('without the class module the exports explain why and how to build, for a checkout and an installed package', () => {
  const dir = tempDir('qvx-no-module-');
  const places = [
    [path.join(dir, 'checkout'), /build it with "cmake --preset default && cmake --build build\/default"/],
    [path.join(dir, 'app', 'node_modules', 'quorvex-device-detection'), /build it from source with "npm explore quorvex-device-detection -- npm run build-native"/],
  ];
  for (const [place, advice] of places) {
    fs.mkdirSync(place, { recursive: true });
    for (const f of ['index.js', 'index.mjs', 'package.json', 'lib']) fs.cpSync(path.join(root, f), path.join(place, f), { recursive: true });
    const env = { ...process.env };
    delete env.QVX_MODULE_PATH;
    delete env.QVX_DIRECT_PATH;
    const r = spawnSync(process.execPath, ['-e', `
      const m = require(${JSON.stringify(place)});
      const error = m.objectInterfaceError;
      const thrown = [() => new m.EngineHashSwig('x'), () => m.MapStringStringSwig(), () => m.EngineDeviceDetectionSwig.defaultElementDataKey]
        .map((f) => { try { f(); return 'no error'; } catch (e) { return e === error; } });
      process.stdout.write(JSON.stringify({ keys: Object.keys(m), names: Object.values(m).map((c) => c.name), thrown,
        message: error.message, detector: typeof Object.getOwnPropertyDescriptor(m, 'DeviceDetector').get }));`],
    { env, encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const out = JSON.parse(r.stdout);
    assert.deepEqual(out.keys, exportOrder);
    assert.deepEqual(out.names, exportOrder);
    assert.deepEqual(out.thrown, [true, true, true]);
    assert.match(out.message, new RegExp(`^DeviceDetectionHashEngineModule\\.node is not available for Node ${process.versions.node} \\(ABI ${process.versions.modules}`));
    assert.match(out.message, /there is no prebuilt file for this platform/);
    assert.match(out.message, advice);
    assert.equal(out.detector, 'function');
    const esm = spawnSync(process.execPath, ['--input-type=module', '-e',
      `import { EngineHashSwig, DeviceDetector } from ${JSON.stringify(path.join(place, 'index.mjs'))}; process.stdout.write(typeof EngineHashSwig + typeof DeviceDetector);`],
    { env, encoding: 'utf8' });
    assert.equal(esm.stdout, 'functionfunction', esm.stderr);
  }
});
