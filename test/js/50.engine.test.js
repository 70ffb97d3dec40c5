'use strict';
// A full detection through the hash engine: construction from a file and from memory,
// processing evidence and User-Agent texts, values, device id, diagnostics, JSON,
// the conversions of the engine's arguments and the casts between engine, evidence and
// results classes.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { loadModule, hasFixture, fixturePath, throwsText, detectionConfig } = require('./module-helpers');

const m = loadModule();
const skip = (!m.EngineHashSwig && 'the hash engine is not built') || (!hasFixture() && 'the basic fixture is not built');

const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';

function makeEngine(properties = new m.RequiredPropertiesConfigSwig()) {
  const config = detectionConfig(m);
  return new m.EngineHashSwig(fixturePath(), config, properties);
}

test('an engine from the basic file describes its data', { skip }, () => {
  const engine = makeEngine();
  assert.equal(engine.getType(), 'HashV41');
  assert.equal(engine.getProduct(), 'Quorvex Basic Test Data');
  assert.equal(engine.getDataFilePath(), fixturePath());
  assert.equal(engine.getDataFileTempPath(), '');
  assert.equal(engine.getIsThreadSafe(), true);
  const published = engine.getPublishedTime();
  assert.deepEqual([published.getYear(), published.getMonth(), published.getDay()], [2024, 6, 1]);
  assert.equal(engine.getUpdateAvailableTime().getMonth(), 7);
  const keys = engine.getKeys();
  assert.ok(keys.size() > 0);
  const texts = Array.from({ length: keys.size() }, (_, i) => keys.get(i));
  assert.ok(texts.includes('header.HTTP_User-Agent'), 'every preset prefixes header keys');
  assert.ok(texts.includes('query.QVX_deviceId'));
  assert.ok(engine.getKeys().equals(keys), 'the key list is the engine\'s own');
  assert.ok(engine.getMetaData().equals(engine.getMetaData()));
  assert.equal(engine.getMetaData().getCPtr(), engine.getMetaData().getCPtr());
  engine.setDataUpdateUrl('https://example.test/data');
  assert.equal(engine.getDataUpdateUrl(), 'https://example.test/data');
  assert.equal(engine.getAutomaticUpdatesEnabled(), true);
  throwsText(assert, () => engine.setDataUpdateUrl(null),
    "invalid null reference in method 'EngineBaseSwig_setDataUpdateUrl', argument 2 of type 'std::string const &'");
  throwsText(assert, () => engine.setDataUpdateUrl(5),
    "in method 'EngineBaseSwig_setDataUpdateUrl', argument 2 of type 'std::string const &'");
  throwsText(assert, () => engine.getType(1), 'Illegal number of arguments for _wrap_EngineBaseSwig_getType.');
});

test('construction failures carry the native text', { skip }, () => {
  const config = new m.ConfigHashSwig();
  const properties = new m.RequiredPropertiesConfigSwig();
  assert.throws(() => new m.EngineHashSwig('/nonexistent/file.hash', config, properties),
    (e) => e instanceof Error && e.message.includes('/nonexistent/file.hash'));
  config.setUsePerformanceGraph(false);
  config.setUsePredictiveGraph(false);
  assert.throws(() => new m.EngineHashSwig(fixturePath(), config, properties), Error);
  // A mismatched object only rules the overload out; a refused null is reported at once.
  throwsText(assert, () => new m.EngineHashSwig(fixturePath(), new m.RequiredPropertiesConfigSwig(), properties),
    'Illegal arguments for construction of _exports_EngineHashSwig');
  throwsText(assert, () => new m.EngineHashSwig(fixturePath(), new m.ConfigHashSwig(), new m.ConfigHashSwig()),
    'Illegal arguments for construction of _exports_EngineHashSwig');
  throwsText(assert, () => new m.EngineHashSwig(null, config, properties),
    "invalid null reference in method 'new_EngineHashSwig', argument 1 of type 'std::string const &'");
  const bytes = fs.readFileSync(fixturePath());
  throwsText(assert, () => new m.EngineHashSwig(bytes, bytes.length + 1, new m.ConfigHashSwig(), properties),
    "in method 'new_EngineHashSwig', argument 2 of type 'long'");
});

test('an engine from memory detects like one from the file', { skip }, () => {
  const bytes = fs.readFileSync(fixturePath());
  const config = detectionConfig(m);
  const fromMemory = new m.EngineHashSwig(bytes, bytes.length, config, null);
  const fromFile = makeEngine();
  assert.equal(fromMemory.process(iPhone).getDeviceId(), fromFile.process(iPhone).getDeviceId());
  assert.equal(fromMemory.getDataFilePath(), '');
});

test('process with evidence and with a User-Agent text', { skip }, () => {
  const engine = makeEngine();
  const evidence = new m.EvidenceDeviceDetectionSwig();
  evidence.set('header.user-agent', iPhone);
  assert.equal(evidence.has_key('header.user-agent'), true);
  const results = engine.process(evidence);
  const byText = engine.process(iPhone);
  assert.equal(results.getDeviceId(), byText.getDeviceId());
  assert.match(results.getDeviceId(), /^\d+(-\d+){3}$/);
  assert.ok(results.getDeviceId().split('-').includes('12280'));
  assert.equal(results.getValueAsString('HardwareVendor').getValue(), 'Apple');
  assert.equal(results.getValueAsString('hardwarevendor').getValue(), 'Apple', 'names ignore case');
  assert.equal(results.getValueAsBool('IsMobile').getValue(), true);
  assert.equal(results.getValueAsInteger('ScreenPixelsWidth').getValue(), 1170);
  assert.equal(results.getValueAsDouble('PixelRatio').getValue(), 3);
  const names = results.getValues('HardwareName').getValue();
  assert.deepEqual([names.size(), names.get(0), names.get(1)], [2, 'iPhone 12', 'iPhone 12 Pro']);
  assert.equal(results.getValueAsString('HardwareName').getValue(), 'iPhone 12|iPhone 12 Pro');
  throwsText(assert, () => results.getValueAsBool('HardwareName').getValue(),
    'Type conversation only available for properties with a single value');
  const missing = results.getValueAsString('NoSuchProperty');
  assert.equal(missing.hasValue(), false);
  assert.equal(typeof missing.getNoValueMessage(), 'string');
  assert.throws(() => missing.getValue(), Error);
  // The index form answers the same as the name form.
  const index = Array.from({ length: results.getAvailableProperties() }, (_, i) => results.getPropertyName(i))
    .indexOf('HardwareVendor');
  assert.ok(index >= 0);
  assert.equal(results.getValueAsString(index).getValue(), 'Apple');
  assert.equal(results.getValues(index).getValue().get(0), 'Apple');
  assert.equal(results.containsProperty('ISMOBILE'), true);
  assert.equal(results.getProperties().size(), results.getAvailableProperties());
  assert.equal(results.getPropertyName(-1), '');
  for (const bad of [{}, true]) {
    throwsText(assert, () => results.getValueAsBool(bad), 'Illegal arguments for function getValueAsBool.');
    throwsText(assert, () => results.getValues(bad), 'Illegal arguments for function getValues.');
  }
});

test('match diagnostics by result and in total', { skip }, () => {
  const config = detectionConfig(m);
  config.setTraceRoute(true);
  const engine = new m.EngineHashSwig(fixturePath(), config, new m.RequiredPropertiesConfigSwig());
  const results = engine.process(iPhone);
  const count = results.getUserAgents();
  assert.ok(count >= 1);
  assert.equal(typeof results.getUserAgent(0), 'string');
  assert.equal(results.getUserAgent(count + 5), '');
  assert.equal(results.getDeviceId(count + 5), '');
  let difference = 0;
  let drift = 0;
  let method = 0;
  for (let i = 0; i < count; i++) {
    difference += results.getDifference(i);
    drift += results.getDrift(i);
    method = Math.max(method, results.getMethod(i));
  }
  assert.equal(results.getDifference(), difference);
  assert.equal(results.getDrift(), drift);
  assert.equal(results.getMethod(), method);
  assert.equal(typeof results.getIterations(), 'number');
  assert.ok(results.getMatchedNodes() >= 0);
  assert.match(results.getTrace(), /Hash Result 0/);
  throwsText(assert, () => results.getDifference(-1), "in method 'ResultsHashSwig_getDifference', argument 2 of type 'uint32_t'");
  throwsText(assert, () => results.getDeviceId('0'), 'Illegal arguments for function getDeviceId.');
});

test('processBase and processDeviceDetection give the base results views', { skip }, () => {
  const engine = makeEngine();
  const evidence = new m.EvidenceDeviceDetectionSwig();
  evidence.set('header.user-agent', iPhone);
  const base = engine.processBase(evidence);
  assert.equal(base.getValueAsString('HardwareVendor').getValue(), 'Apple');
  assert.equal(base.getDeviceId, undefined, 'only the base methods are reachable');
  const dd = engine.processDeviceDetection(evidence);
  assert.equal(typeof dd.getDeviceId(), 'string');
  assert.equal(dd.getDifference, undefined);
  assert.equal(engine.processDeviceDetection(iPhone).getDeviceId(), dd.getDeviceId());
  // Through the base class functions, with the engine converted to its bases.
  const viaBase = m.EngineBaseSwig.prototype.processBase.call(engine, null);
  assert.equal(typeof viaBase.getAvailableProperties(), 'number');
  assert.equal(engine.process(null).getDeviceId(), engine.process(new m.EvidenceDeviceDetectionSwig()).getDeviceId());
  throwsText(assert, () => engine.processBase(new m.MapStringStringSwig()),
    "in method 'EngineHashSwig_processBase', argument 2 of type 'EvidenceBase *'");
  throwsText(assert, () => engine.process(5), 'Illegal arguments for function process.');
});

test('inheritance and casts between proxies', { skip }, () => {
  const config = new m.ConfigHashSwig();
  const engine = makeEngine();
  // A ConfigHashSwig where a ConfigBaseSwig is expected; an engine refused there.
  m.ConfigBaseSwig.prototype.setUseUpperPrefixHeaders.call(config, true);
  assert.equal(config.getUseUpperPrefixHeaders(), true);
  throwsText(assert, () => m.ConfigBaseSwig.prototype.setUseUpperPrefixHeaders.call(engine, true),
    "in method 'ConfigBaseSwig_setUseUpperPrefixHeaders', argument 1 of type 'ConfigBase *'");
  // An evidence object used as a map: the map part is reached through the cast.
  const evidence = new m.EvidenceDeviceDetectionSwig();
  evidence.set('header.user-agent', iPhone);
  assert.equal(m.MapStringStringSwig.prototype.get.call(evidence, 'header.user-agent'), iPhone);
  m.MapStringStringSwig.prototype.set.call(evidence, 'query.x', 'y');
  assert.equal(evidence.size(), 2);
  assert.equal(new m.MapStringStringSwig(evidence).get('query.x'), 'y');
  assert.equal(evidence.get('header.missing'), '', 'evidence get inserts the empty text');
  assert.equal(evidence.size(), 3);
  throwsText(assert, () => new m.MapStringStringSwig(evidence).get('header.missing2'), 'key not found');
  // A proxy returned for results answers equals with itself only.
  const a = engine.process(iPhone);
  const b = engine.process(iPhone);
  assert.equal(a.equals(a), true);
  assert.equal(a.equals(b), false);
});

test('JSON of all values and the serializer sizes', { skip }, () => {
  const engine = makeEngine();
  const results = engine.process(iPhone);
  const json = new m.ResultsHashSerializer().allValuesJson(results);
  const parsed = JSON.parse(json);
  assert.equal(parsed.HardwareVendor, 'Apple');
  assert.equal(new m.ResultsHashSerializer(16).allValuesJson(results), json, 'a small buffer grows');
  assert.equal(new m.ResultsHashSerializer().allValuesJson(null), '');
  throwsText(assert, () => new m.ResultsHashSerializer().allValuesJson(engine),
    "in method 'ResultsHashSerializer_allValuesJson', argument 2 of type 'ResultsHash *'");
  throwsText(assert, () => new m.ResultsHashSerializer(-1), "in method 'new_ResultsHashSerializer', argument 1 of type 'std::size_t'");
});

test('texts passed by reference keep a zero character; zero-terminated texts stop there', { skip }, () => {
  const engine = makeEngine();
  // As zero-terminated text the User-Agent ends at the zero character.
  assert.equal(engine.process(iPhone + '\0garbage').getDeviceId(), engine.process(iPhone).getDeviceId());
  assert.notEqual(engine.process('\0' + iPhone).getDeviceId(), engine.process(iPhone).getDeviceId());
  // As a text reference the evidence value arrives whole.
  const evidence = new m.EvidenceDeviceDetectionSwig();
  evidence.set('header.user-agent', `a\0b`);
  assert.equal(evidence.get('header.user-agent'), 'a\0b');
});
