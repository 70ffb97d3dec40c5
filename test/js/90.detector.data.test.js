'use strict';
// DeviceDetector and its data: a reload takes everything the detector knows of its data
// from the new data set (evidence keys, hint headers, the property selection), a detection
// nested in a getter of the input leaves the outer one whole, a text the writer shares
// between two properties answers for each in its own form, and values the data marks as
// unknown are null. Each runs on both paths (QVX_DIRECT=0 selects the object interface).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadModule, root, fixturePath, hasFixture, detectionConfig } = require('./module-helpers');
const { loadModel } = require('./helpers');
const { writeDataFile } = require('../../tools/lib/datafile-writer');

const m = loadModule();
const { DeviceDetector } = m;
const defaultData = path.join(root, 'data', 'default.hash');
const skip = (!fs.existsSync(defaultData) || !hasFixture()) && 'the default data or the fixtures are not built';

const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';
const samsung = 'Mozilla/5.0 (Linux; Android 13; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';
// A reduced User-Agent: the model comes from the hints only.
const reduced = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';
const modelHints = { 'user-agent': reduced, 'sec-ch-ua-model': '"SM-X710"', 'sec-ch-ua-mobile': '?0' };

const paths = [['direct', true], ['object interface', false]];
// The fixtures' expectations walk both graphs.
const graphs = { performanceGraph: true, predictiveGraph: true };

function detector(direct, options) {
  if (!direct) process.env.QVX_DIRECT = '0';
  try {
    const d = new DeviceDetector(options);
    assert.equal(d.direct, direct);
    return d;
  } finally { delete process.env.QVX_DIRECT; }
}

// The basic fixture without the graph of the model hint.
function withoutModelHint() {
  const model = loadModel('basic');
  model.components[0].headers = model.components[0].headers.filter((h) => h.name !== 'sec-ch-ua-model');
  return writeDataFile(model);
}

for (const [name, direct] of paths) {
  test(`a reload takes the evidence keys and hint headers of the new data (${name})`, { skip }, () => {
    const properties = ['HardwareVendor', 'HardwareModel', 'DeviceType'];
    const d = detector(direct, { data: withoutModelHint(), properties, ...graphs });
    assert.ok(!d.hintHeaders.includes('sec-ch-ua-model'));
    const before = d.hintHeaders;

    d.reload(defaultData);
    const fresh = detector(direct, { dataFile: defaultData, properties, ...graphs });
    const want = fresh.detect(modelHints);
    assert.deepEqual([want.DeviceType, want.HardwareVendor, want.HardwareModel], ['Tablet', 'Samsung', 'SM-X710']);
    assert.deepEqual(d.detect(modelHints), want);
    assert.deepEqual(d.hintHeaders, fresh.hintHeaders);
    assert.notEqual(d.hintHeaders, before, 'a new array, so that users of the old one see the change');
    assert.equal(d.explain(modelHints).evidence['header.sec-ch-ua-model'], '"SM-X710"');
    // acceptCH reads the new hint bits: the hints carried are not asked for again.
    const asked = d.acceptCH(d.detect(modelHints)).split(',');
    assert.ok(!asked.includes('sec-ch-ua-model') && !asked.includes('sec-ch-ua-mobile'), asked.join());

    // And back: the key the first data lacks is not read any more.
    d.reload(withoutModelHint());
    assert.deepEqual(d.hintHeaders, before);
    assert.equal(d.explain(modelHints).evidence['header.sec-ch-ua-model'], undefined);
  });

  test(`a reload from a file lacking an optional property does not narrow later ones (${name})`, { skip }, () => {
    const d = detector(direct, { dataFile: defaultData, properties: ['HardwareVendor'] });
    const accept = 'SetHeaderHardwareAccept-CH';
    assert.ok(d.properties.includes(accept));
    const want = d.detect({ 'user-agent': samsung });
    assert.equal(typeof want[accept], 'string');

    // The Accept-CH properties are not required of a new file: one that names its own
    // differently is taken, and gives none.
    const model = loadModel('basic');
    for (const p of model.properties) if (p.name === accept) p.name = 'SetHeaderHardwareAccept-CX';
    for (const p of model.profiles) {
      if (p.values && accept in p.values) {
        p.values['SetHeaderHardwareAccept-CX'] = p.values[accept];
        delete p.values[accept];
      }
    }
    d.reload(writeDataFile(model));
    assert.equal(d.detect({ 'user-agent': samsung })[accept], null);

    d.reload(defaultData);
    assert.deepEqual(d.detect({ 'user-agent': samsung }), want);
  });

  test(`a detection or a reload nested in a getter or a Proxy trap leaves the outer call whole (${name})`, { skip }, () => {
    const d = detector(direct, { dataFile: defaultData });
    const plain = { 'user-agent': iPhone, 'sec-ch-ua-mobile': '?1' };
    const want = d.detect(plain);
    const other = d.detect({ 'user-agent': samsung });
    assert.notDeepEqual(other, want);
    const tiny = fs.readFileSync(fixturePath());
    const nested = [];
    const inputs = [
      ['getter that detects', () => ({
        'user-agent': iPhone,
        get 'sec-ch-ua-mobile'() { nested.push(d.detect({ 'user-agent': samsung })); return '?1'; },
      })],
      ['Proxy whose get trap detects', () => new Proxy(plain, {
        get(target, key) { if (key === 'user-agent') nested.push(d.detect({ 'user-agent': samsung })); return target[key]; },
      })],
      ['getter that explains', () => ({
        get 'user-agent'() { nested.push(d.explain({ 'user-agent': samsung }).values.HardwareVendor); return iPhone; },
        'sec-ch-ua-mobile': '?1',
      })],
    ];
    for (const [what, make] of inputs) {
      nested.length = 0;
      assert.deepEqual(d.detect(make()), want, what);
      assert.deepEqual(d.explain(make()).values, d.explain(plain).values, what);
      assert.ok(nested.length >= 2, what);
      for (const n of nested) assert.ok(n === other.HardwareVendor || n.deviceId === other.deviceId, what);
    }

    // A reload in the middle of a detection: the outer call finishes on the data it
    // started with, the next one runs on the new data.
    const r = detector(direct, { dataFile: defaultData, properties: ['HardwareVendor'], ...graphs });
    const onDefault = r.detect(plain);
    let reloaded = false;
    const reloading = {
      'user-agent': iPhone,
      get 'sec-ch-ua-mobile'() { if (!reloaded) { reloaded = true; r.reload(tiny); } return '?1'; },
    };
    assert.deepEqual(r.detect(reloading), onDefault);
    const onBasic = detector(direct, { data: tiny, properties: ['HardwareVendor'], ...graphs }).detect(plain);
    assert.notDeepEqual(onBasic, onDefault);
    assert.deepEqual(r.detect(plain), onBasic);
  });

  test(`one text of the data set shared by two properties answers for each in its own form (${name})`, { skip }, () => {
    // The writer keeps one record for equal texts: the hardware profile's snippet and
    // the model share one here, in either order of the properties.
    const snippet = 'profileIds.push(12280)';
    for (const order of [['HardwareModel', 'JavaScriptHardwareProfile'], ['JavaScriptHardwareProfile', 'HardwareModel']]) {
      const model = loadModel('basic');
      model.properties.sort((a, b) => order.indexOf(a.name) - order.indexOf(b.name));
      for (const p of model.profiles) {
        if (p.id === 12280) Object.assign(p.values, { HardwareModel: snippet, JavaScriptHardwareProfile: snippet });
      }
      const d = detector(direct, { data: writeDataFile(model), properties: order, ...graphs });
      for (let i = 0; i < 3; i++) {
        const r = d.detect({ 'user-agent': iPhone });
        assert.equal(r.HardwareModel, snippet, order.join());
        assert.match(r.JavaScriptHardwareProfile, /^var profileIds = \[\]\nprofileIds\.push\(12280\)\ndocument\.cookie = /);
      }
    }
  });

  test(`values the data marks as unknown are null, with a reason (${name})`, { skip }, () => {
    const model = loadModel('basic');
    // "Unknown" texts and lists; an Accept-CH list of no hints, or "Unknown", means none.
    const iPad = 'Mozilla/5.0 (iPad; CPU OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1';
    const profile = (id) => model.profiles.find((p) => p.id === id).values;
    Object.assign(profile(12280), { HardwareVendor: 'Unknown', HardwareName: ['Unknown'], HardwareModel: 'Unknown',
      IsMobile: 'Unknown', 'SetHeaderHardwareAccept-CH': 'Unknown' });
    Object.assign(profile(14000), { HardwareName: ['Unknown', 'iPad Air'], 'SetHeaderHardwareAccept-CH': '' });
    const data = writeDataFile(model);
    const d = detector(direct, { data, ...graphs });
    const unknown = d.explain({ 'user-agent': iPhone });
    for (const p of ['HardwareVendor', 'HardwareName', 'HardwareModel', 'IsMobile', 'SetHeaderHardwareAccept-CH']) {
      assert.equal(unknown.values[p], null, p);
      assert.equal(typeof unknown.noValueReasons[p], 'string', p);
    }
    assert.equal(unknown.values.PlatformName, 'iOS');
    assert.deepEqual(d.detect({ 'user-agent': iPhone }), { ...unknown.values, deviceId: unknown.deviceId });
    const ipad = d.detect({ 'user-agent': iPad });
    assert.equal(ipad['SetHeaderHardwareAccept-CH'], null);
    assert.deepEqual(ipad.HardwareName, ['Unknown', 'iPad Air'], 'a list with a known value stays whole');
    assert.equal(ipad.HardwareVendor, 'Apple');

    // The object interface keeps the data's texts.
    const engine = new m.EngineHashSwig(data, data.length, detectionConfig(m), null);
    const evidence = new m.EvidenceDeviceDetectionSwig();
    evidence.set('header.user-agent', iPhone);
    const results = engine.process(evidence);
    assert.equal(results.getValueAsString('HardwareVendor').getValue(), 'Unknown');
    assert.equal(results.getValueAsString('SetHeaderHardwareAccept-CH').getValue(), 'Unknown');
  });
}
