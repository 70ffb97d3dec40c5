'use strict';
// The value classes made directly, the byte-list and key classes of the metadata, and
// the Transform of client-hints reports.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, throwsText } = require('./module-helpers');

const m = loadModule();

test('a value made with new has no value and throws its reason', () => {
  for (const name of ['StringValueSwig', 'BoolValueSwig', 'IntegerValueSwig', 'VectorStringValuesSwig', 'DoubleValueSwig']) {
    const v = new m[name]();
    assert.equal(v.hasValue(), false);
    assert.equal(v.getNoValueMessage(), undefined);
    throwsText(assert, () => v.getValue(), 'No values are available for the property requested');
    throwsText(assert, () => v.getValue.call(new m.MapStringStringSwig()),
      `in method '${name}_getValue', argument 1 of type '${{
        StringValueSwig: 'Value< std::string > *', BoolValueSwig: 'Value< bool > *',
        IntegerValueSwig: 'Value< int > *', DoubleValueSwig: 'Value< double > *',
        VectorStringValuesSwig: 'Value< std::vector< std::string > > *' }[name]}'`);
  }
});

test('ValueMetaDataKeySwig takes a value name as text or as bytes', () => {
  const k = new m.ValueMetaDataKeySwig('BrowserName', 'Chrome');
  assert.deepEqual([k.getPropertyName(), k.getValueName()], ['BrowserName', 'Chrome']);
  const bytes = Buffer.from('Caf\u00e9\0x');
  assert.equal(new m.ValueMetaDataKeySwig('P', bytes, bytes.length).getValueName(), 'Caf\u00e9\0x');
  assert.equal(new m.ValueMetaDataKeySwig('P', new Uint8Array([65, 66, 67]), 2).getValueName(), 'AB');
  assert.equal(new m.ValueMetaDataKeySwig('P', null, 0).getValueName(), '');
  throwsText(assert, () => new m.ValueMetaDataKeySwig('P', bytes, bytes.length + 1),
    "in method 'new_ValueMetaDataKeySwig', argument 3 of type 'long'");
  throwsText(assert, () => new m.ValueMetaDataKeySwig('P', bytes, -1),
    "in method 'new_ValueMetaDataKeySwig', argument 3 of type 'long'");
  // A text is not a byte pointer, and a text by value refuses null as a mismatch.
  throwsText(assert, () => new m.ValueMetaDataKeySwig('P', 'abc', 3), 'Illegal arguments for construction of _exports_ValueMetaDataKeySwig');
  throwsText(assert, () => new m.ValueMetaDataKeySwig(null, 'abc'), 'Illegal arguments for construction of _exports_ValueMetaDataKeySwig');
  throwsText(assert, () => new m.ValueMetaDataKeySwig('P'), 'Illegal arguments for construction of _exports_ValueMetaDataKeySwig');
});

test('Transform turns client-hints reports into headers', () => {
  for (const t of [new m.Transform(), new m.Transform(0)]) {
    const json = JSON.stringify({ mobile: false, brands: [{ brand: 'Chromium', version: '124' }] });
    const headers = t.fromJsonGHEV(json);
    assert.equal(headers.size(), 2);
    assert.equal(headers.get('sec-ch-ua'), '"Chromium";v="124"');
    assert.equal(headers.get('sec-ch-ua-mobile'), '?0');
    const b64 = t.fromBase64GHEV(Buffer.from(json).toString('base64'));
    assert.equal(b64.get('sec-ch-ua'), '"Chromium";v="124"');
    const sua = t.fromSUA(JSON.stringify({ platform: { brand: 'Android', version: ['14'] } }));
    assert.equal(sua.has_key('sec-ch-ua-platform'), true);
    assert.equal(sua.has_key('sec-ch-ua-platform-version'), true);
  }
  const t = new m.Transform();
  assert.throws(() => t.fromJsonGHEV(''), /^Error: The input value is invalid/);
  throwsText(assert, () => t.fromSUA(null),
    "invalid null reference in method 'Transform_fromSUA', argument 2 of type 'std::string const &'");
  throwsText(assert, () => new m.Transform(-1), "in method 'new_Transform', argument 1 of type 'size_t'");
});
