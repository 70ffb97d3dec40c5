'use strict';
// The standard container classes: the text map, the text list and the byte list, with
// the conversions and messages every other class relies on.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, throwsText } = require('./module-helpers');

const m = loadModule();

test('MapStringStringSwig stores, finds and removes texts', () => {
  const map = new m.MapStringStringSwig();
  assert.equal(map.empty(), true);
  map.set('header.user-agent', 'Mozilla');
  map.set('b', '1');
  map.set('b', '2');
  assert.equal(map.size(), 2);
  assert.equal(map.get('b'), '2');
  assert.equal(map.has_key('b'), true);
  map.del('b');
  assert.equal(map.has_key('b'), false);
  throwsText(assert, () => map.get('b'), 'key not found');
  throwsText(assert, () => map.del('b'), 'key not found');
  const copy = new m.MapStringStringSwig(map);
  map.clear();
  assert.equal(map.size(), 0);
  assert.equal(copy.get('header.user-agent'), 'Mozilla');
});

test('MapStringStringSwig refuses what is not a map', () => {
  throwsText(assert, () => new m.MapStringStringSwig(null),
    "invalid null reference in method 'new_MapStringStringSwig', argument 1 of type 'std::map< std::string,std::string > const &'");
  throwsText(assert, () => new m.MapStringStringSwig(new m.VectorStringSwig()),
    'Illegal arguments for construction of _exports_MapStringStringSwig');
  throwsText(assert, () => new m.MapStringStringSwig(1, 2),
    'Illegal arguments for construction of _exports_MapStringStringSwig');
  const map = new m.MapStringStringSwig();
  throwsText(assert, () => map.get(null),
    "invalid null reference in method 'MapStringStringSwig_get', argument 2 of type 'std::string const &'");
  throwsText(assert, () => map.set('a', 5),
    "in method 'MapStringStringSwig_set', argument 3 of type 'std::string const &'");
  throwsText(assert, () => map.size.call(new m.VectorStringSwig()),
    "in method 'MapStringStringSwig_size', argument 1 of type 'std::map< std::string,std::string > const *'");
  throwsText(assert, () => map.clear.call({}),
    "in method 'MapStringStringSwig_clear', argument 1 of type 'std::map< std::string,std::string > *'");
  throwsText(assert, () => map.has_key(), 'Illegal number of arguments for _wrap_MapStringStringSwig_has_key.');
});

test('texts keep a zero character and every UTF-8 byte', () => {
  const map = new m.MapStringStringSwig();
  map.set('k\0ey', 'va\0lue \u00e9\u{1F600}');
  assert.equal(map.get('k\0ey'), 'va\0lue \u00e9\u{1F600}');
  assert.equal(map.has_key('k'), false);
});

test('VectorStringSwig holds texts with range-checked access', () => {
  const v = new m.VectorStringSwig(5);
  assert.equal(v.size(), 5);
  assert.equal(v.get(4), '');
  throwsText(assert, () => v.get(5), 'vector index out of range');
  throwsText(assert, () => v.get(-1), 'vector index out of range');
  throwsText(assert, () => v.set(5, 'x'), 'vector index out of range');
  v.set(0, 'first');
  v.add('last');
  assert.equal(v.get(0), 'first');
  assert.equal(v.get(5), 'last');
  assert.equal(v.get(2 ** 32), 'first', 'an int index uses its low 32 bits');
  v.reserve(100);
  assert.ok(v.capacity() >= 100);
  v.clear();
  assert.equal(v.isEmpty(), true);
  throwsText(assert, () => v.get('0'), "in method 'VectorStringSwig_get', argument 2 of type 'int'");
  throwsText(assert, () => v.add(null),
    "invalid null reference in method 'VectorStringSwig_add', argument 2 of type 'std::vector< std::string >::value_type const &'");
});

test('VectorStringSwig construction chooses its overload by count and kind', () => {
  assert.equal(new m.VectorStringSwig().size(), 0);
  assert.equal(new m.VectorStringSwig(3.9).size(), 3);
  throwsText(assert, () => new m.VectorStringSwig(1, 2), 'Illegal arguments for construction of _exports_VectorStringSwig');
  throwsText(assert, () => new m.VectorStringSwig('3'), 'Illegal arguments for construction of _exports_VectorStringSwig');
  throwsText(assert, () => m.VectorStringSwig(), 'Illegal call of constructor _wrap_new_VectorStringSwig.');
  // A negative or impossible size is an overflow, thrown at once with its own text.
  throwsText(assert, () => new m.VectorStringSwig(-1),
    "in method 'new_VectorStringSwig', argument 1 of type 'std::vector< std::string >::size_type'");
});

test('a failing container allocation becomes an Error, not a crash', () => {
  const v = new m.VectorStringSwig();
  assert.throws(() => v.reserve(2 ** 62), Error);
  assert.throws(() => new m.VectorStringSwig(2 ** 62), Error);
});

test('UTF8StringSwig holds bytes', () => {
  const b = new m.UTF8StringSwig(2);
  assert.equal(b.size(), 2);
  assert.equal(b.get(1), 0);
  b.add(255);
  b.set(0, 65);
  assert.deepEqual([b.get(0), b.get(1), b.get(2)], [65, 0, 255]);
  for (const bad of [256, -1, NaN]) {
    throwsText(assert, () => b.add(bad),
      "in method 'UTF8StringSwig_add', argument 2 of type 'std::vector< unsigned char >::value_type'");
  }
  throwsText(assert, () => b.get(3), 'vector index out of range');
  throwsText(assert, () => b.size.call(new m.VectorStringSwig()),
    "in method 'UTF8StringSwig_size', argument 1 of type 'std::vector< uint8_t > const *'");
});

test('equals and getCPtr compare native addresses', () => {
  const a = new m.MapStringStringSwig();
  const b = new m.MapStringStringSwig();
  assert.equal(a.equals(a), true);
  assert.equal(a.equals(b), false);
  assert.equal(typeof a.getCPtr(), 'number');
  assert.notEqual(a.getCPtr(), b.getCPtr());
  throwsText(assert, () => a.equals(), 'Illegal number of arguments for equals.');
  throwsText(assert, () => a.equals({}), "in method 'equals', argument 1 of type 'void *'");
  throwsText(assert, () => a.equals.call({}, a), "Could not get pointer from 'this' object for equals.");
  throwsText(assert, () => a.getCPtr.call(5), "in method 'getCPtr', argument 1 of type 'void *'");
});

test('objects of other native code are not taken for proxies', () => {
  const foreign = require('node:zlib').createGzip()._handle;
  const map = new m.MapStringStringSwig();
  throwsText(assert, () => map.size.call(foreign),
    "in method 'MapStringStringSwig_size', argument 1 of type 'std::map< std::string,std::string > const *'");
  throwsText(assert, () => map.equals(foreign), "in method 'equals', argument 1 of type 'void *'");
  throwsText(assert, () => new m.MapStringStringSwig(foreign), 'Illegal arguments for construction of _exports_MapStringStringSwig');
});
