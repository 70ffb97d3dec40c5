'use strict';
// The data file writer (tools/lib/datafile-writer.js, tools/write-datafile.js): bytes of
// every record kind against hand-computed expectations, the header and its collections,
// the sorting rules, stored value types, model errors and the command line.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writeDataFile, windowHash, POWERS, ModelError } = require('../../tools/lib/datafile-writer');
const { rollHash, allWindowHashes } = require('../../tools/lib/hash');
const {
  tempDir, loadModel, writeModelFile, runTool, smallModel, collectionHeaders, collection, stringAt, COLLECTIONS, FIXTURES,
} = require('./helpers');

// Little-endian bytes from [type, value] pairs: i8 u8 i16 u16 i32 u32.
function le(...fields) {
  const parts = fields.map(([t, v]) => {
    const size = { i8: 1, u8: 1, i16: 2, u16: 2, i32: 4, u32: 4 }[t];
    const b = Buffer.alloc(size);
    ({ i8: () => b.writeInt8(v), u8: () => b.writeUInt8(v), i16: () => b.writeInt16LE(v), u16: () => b.writeUInt16LE(v), i32: () => b.writeInt32LE(v), u32: () => b.writeUInt32LE(v) })[t]();
    return b;
  });
  return Buffer.concat(parts);
}
const nodeHeader = (noMatch, first, last, window, hashCount, tableSize) => le(['i32', noMatch], ['u8', 0], ['i16', first], ['i16', last], ['u8', window], ['i32', hashCount], ['i32', tableSize]);
const hashRecord = (code, next) => le(['u32', code], ['i32', next]);
const nodesOf = (model) => collection(writeDataFile(model), 'nodes');

test('window hash of abc and bcd, rolling, powers table', () => {
  assert.equal(windowHash('abc'), 96516678);
  assert.equal(97 * 994009 + 98 * 997 + 99, 96516678);
  assert.equal(windowHash('bcd'), 97511685);
  assert.equal(windowHash('abcd', 1, 3), 97511685);
  assert.equal(rollHash(windowHash('abcd', 0, 3), 'abcd', 0, 3), 97511685);
  assert.deepEqual(allWindowHashes('abcd', 3), [96516678, 97511685]);
  assert.equal(POWERS[0], 0);
  assert.equal(POWERS[1], 997);
  assert.equal(POWERS[2], 994009);
  assert.equal(POWERS[128], Number((997n ** 128n) % (2n ** 32n)));
  // Bytes are signed: 0xE9 contributes -23, not 233.
  assert.equal(windowHash(Buffer.from([0xe9])), (-23) >>> 0);
  assert.equal(windowHash(Buffer.from([0x61, 0xe9])), (97 * 997 - 23) >>> 0);
  assert.throws(() => windowHash('ab', 1, 2), RangeError);
});

test('header: version, name offset, dates, zero producer bytes', () => {
  const image = writeDataFile(smallModel({ name: 'abc', published: '2024-05-06', nextUpdate: '2025-12-31' }));
  assert.equal(image.readInt32LE(0), 4);
  assert.equal(image.readInt32LE(4), 1);
  assert.ok(image.subarray(8, 58).equals(Buffer.alloc(50)));
  assert.equal(image.readInt32LE(58), 0);
  assert.equal(stringAt(image, 0), 'abc');
  assert.ok(image.subarray(62, 66).equals(Buffer.alloc(4)));
  assert.deepEqual([image.readInt16LE(66), image[68], image[69]], [2024, 5, 6]);
  assert.deepEqual([image.readInt16LE(70), image[72], image[73]], [2025, 12, 31]);
  for (const [v, major, minor] of [['4.2', 4, 2], ['3.1', 3, 1], [{ major: 5, minor: 0 }, 5, 0], [[4, 1], 4, 1]]) {
    const b = writeDataFile(smallModel({ version: v }));
    assert.deepEqual([b.readInt32LE(0), b.readInt32LE(4)], [major, minor], JSON.stringify(v));
  }
  const withProducer = writeDataFile(smallModel({ producerData: '0102', producerData2: 'ff' }));
  assert.deepEqual([...withProducer.subarray(8, 11)], [1, 2, 0]);
  assert.deepEqual([...withProducer.subarray(62, 64)], [255, 0]);
});

test('the nine collections follow the header and each other, with lengths and counts', () => {
  const model = loadModel('basic');
  const image = writeDataFile(model);
  const h = collectionHeaders(image);
  let at = 182;
  for (const name of COLLECTIONS) {
    assert.equal(h[name].start, at, `${name} start`);
    at += h[name].length;
  }
  assert.equal(at, image.length);
  assert.equal(h.components.count, 4);
  assert.equal(h.maps.count, 3);
  assert.equal(h.maps.length, 12);
  assert.equal(h.properties.count, model.properties.length);
  assert.equal(h.properties.length, 44 * model.properties.length);
  assert.equal(h.values.length, 14 * h.values.count);
  assert.equal(h.profiles.count, 50);
  assert.equal(h.profileOffsets.count, 50);
  assert.equal(h.profileOffsets.length, 400);
  assert.equal(h.rootNodes.count, 9);
  assert.equal(h.rootNodes.length, 72);
  assert.equal(h.nodes.count, model.nodes.length + 1); // plus the padding node
  // strings count = records: walk the (all text) strings collection.
  const s = collection(image, 'strings');
  let n = 0;
  for (let o = 0; o < s.length; o += 2 + s.readInt16LE(o)) n++;
  assert.equal(h.strings.count, n);
});

test('a string record for abc occupies 6 bytes; strings are de-duplicated', () => {
  const image = writeDataFile(smallModel({ name: 'abc', strings: ['abc', 'abc', 'xyz'] }));
  const s = collection(image, 'strings');
  assert.deepEqual([...s.subarray(0, 6)], [4, 0, 0x61, 0x62, 0x63, 0]);
  const texts = [];
  for (let o = 0; o < s.length; o += 2 + s.readInt16LE(o)) texts.push(stringAt(image, o));
  assert.equal(texts.filter((t) => t === 'abc').length, 1);
  assert.equal(texts.filter((t) => t === 'xyz').length, 1);
  // The value "C" and the component name "C" share a record with any equal text.
  const shared = writeDataFile(smallModel({ profiles: [{ id: 1, component: 'C', values: { P: 'C' } }, { id: 2, component: 'C' }] }));
  const comp = collection(shared, 'components');
  const vals = collection(shared, 'values');
  assert.equal(vals.readInt32LE(2), comp.readInt32LE(1));
});

test('a component with 2 pairs is 27 bytes; pairs hold header offsets and root indexes', () => {
  const model = smallModel();
  model.components[0].headers = [
    { name: 'User-Agent', performance: 'root' },
    { name: ['sec-ch-ua', 'sec-ch-ua-mobile'], performance: 'root', predictive: 2 },
  ];
  const image = writeDataFile(model);
  const c = collection(image, 'components');
  assert.equal(c.length, 27);
  assert.equal(c[0], 1);
  assert.equal(stringAt(image, c.readInt32LE(1)), 'C');
  assert.equal(c.readInt32LE(5), 0); // default profile 1 is the first profile
  assert.equal(c.readUInt16LE(9), 2);
  assert.equal(stringAt(image, c.readInt32LE(11)), 'User-Agent');
  assert.equal(c.readInt32LE(15), 0);
  assert.equal(stringAt(image, c.readInt32LE(19)), 'sec-ch-ua\x1fsec-ch-ua-mobile');
  assert.equal(c.readInt32LE(23), 1);
  // Root nodes: performance and predictive per header; predictive defaults to performance.
  const r = collection(image, 'rootNodes');
  assert.equal(r.length, 16);
  assert.deepEqual([r.readInt32LE(0), r.readInt32LE(4)], [18, 18]);
  assert.deepEqual([r.readInt32LE(8), r.readInt32LE(12)], [18, -13]);
});

test('components of 2, 0 and 5 pairs are at offsets 0, 27 and 38', () => {
  const model = smallModel();
  const hs = (n) => Array.from({ length: n }, (_, i) => ({ name: `H${i}`, performance: 'root' }));
  model.components = [
    { id: 1, name: 'C', defaultProfile: 1, headers: hs(2) },
    { id: 7, name: 'D', defaultProfileOffset: 0 },
    { id: 3, name: 'E', defaultProfileOffset: 13, headers: hs(5) },
  ];
  const image = writeDataFile(model);
  const c = collection(image, 'components');
  assert.equal(c.length, 27 + 11 + 51);
  assert.deepEqual([c[0], c[27], c[38]], [1, 7, 3]);
  assert.deepEqual([c.readUInt16LE(9), c.readUInt16LE(27 + 9), c.readUInt16LE(38 + 9)], [2, 0, 5]);
  assert.equal(c.readInt32LE(38 + 5), 13);
  // The same header name in two components is one string: the same key.
  assert.equal(c.readInt32LE(11), c.readInt32LE(38 + 11));
  assert.deepEqual([0, 1, 2, 3, 4].map((k) => c.readInt32LE(38 + 15 + 8 * k)), [2, 3, 4, 5, 6]);
  assert.equal(collectionHeaders(image).rootNodes.count, 7);
});

test('property record: every field of the 44 bytes', () => {
  const model = smallModel({ maps: ['Lite', 'Premium', 'Enterprise'] });
  model.properties = [
    { name: 'P', component: 'C', values: ['two', 'one'] },
    {
      name: 'Q', component: 'C', valueType: 'javascript', displayOrder: 7, isMandatory: true, isList: true, showValues: true,
      isObsolete: true, show: true, default: 'b', description: 'd', category: 'c', url: 'u', maps: ['Premium', 'Enterprise'], values: ['c', 'b', 'a'],
    },
    { name: 'R', component: 'C', maps: ['Enterprise', 'Lite'] },
  ];
  const image = writeDataFile(model);
  const p = collection(image, 'properties');
  assert.equal(p.length, 132);
  const q = p.subarray(44, 88);
  assert.deepEqual([...q.subarray(0, 8)], [0, 7, 1, 1, 1, 1, 1, 4]);
  assert.equal(q.readInt32LE(8), 3); // values: P one, two (0, 1), Q a, b, c (2, 3, 4): b is 3
  assert.equal(stringAt(image, q.readInt32LE(12)), 'Q');
  assert.equal(stringAt(image, q.readInt32LE(16)), 'd');
  assert.equal(stringAt(image, q.readInt32LE(20)), 'c');
  assert.equal(stringAt(image, q.readInt32LE(24)), 'u');
  assert.deepEqual([q.readInt32LE(28), q.readInt32LE(32)], [2, 4]);
  assert.deepEqual([q.readInt32LE(36), q.readInt32LE(40)], [2, 1]);
  // Defaults: flags false, display order 0, absent texts -1, no default, no maps, no values.
  const r = p.subarray(88, 132);
  assert.deepEqual([...r.subarray(0, 8)], [0, 0, 0, 0, 0, 0, 0, 0]);
  assert.deepEqual([8, 16, 20, 24, 28, 32].map((o) => r.readInt32LE(o)), [-1, -1, -1, -1, -1, -1]);
  // A run not found in the maps is appended to them.
  assert.deepEqual([r.readInt32LE(36), r.readInt32LE(40)], [2, 3]);
  const m = collection(image, 'maps');
  assert.deepEqual([0, 1, 2, 3, 4].map((k) => stringAt(image, m.readInt32LE(4 * k))), ['Lite', 'Premium', 'Enterprise', 'Enterprise', 'Lite']);
});

test('values: contiguous runs per property, sorted by name in byte order, 14-byte records', () => {
  const model = smallModel();
  model.properties = [
    { name: 'P', component: 'C', isList: true, values: ['b', 'B', { name: 'a', description: 'first', url: 'https://a' }, '\u00e9', 'ab'] },
    { name: 'Q', component: 'C', values: ['z'] },
  ];
  model.profiles = [
    { id: 9, component: 'C', values: { Q: 'z', P: ['b', 'a'] } },
    { id: 3, component: 'C', values: { P: 'c' } },
  ];
  model.components[0].defaultProfile = 9;
  model.nodes[0].noMatch = 9;
  model.nodes[0].hashes[0].next = 3;
  const image = writeDataFile(model);
  const v = collection(image, 'values');
  const names = [];
  for (let o = 0; o < v.length; o += 14) names.push([v.readInt16LE(o), stringAt(image, v.readInt32LE(o + 2))]);
  // "c" comes from a profile; é (0xC3 0xA9) sorts after the ASCII letters.
  assert.deepEqual(names, [[0, 'B'], [0, 'a'], [0, 'ab'], [0, 'b'], [0, 'c'], [0, '\u00e9'], [1, 'z']]);
  assert.equal(stringAt(image, v.readInt32LE(14 + 6)), 'first');
  assert.equal(stringAt(image, v.readInt32LE(14 + 10)), 'https://a');
  assert.deepEqual([v.readInt32LE(6), v.readInt32LE(10)], [-1, -1]);
  const p = collection(image, 'properties');
  assert.deepEqual([p.readInt32LE(28), p.readInt32LE(32), p.readInt32LE(44 + 28), p.readInt32LE(44 + 32)], [0, 5, 6, 6]);
  // Profiles: component index, id, ascending value indexes; offsets sorted by id.
  const pr = collection(image, 'profiles');
  assert.ok(pr.subarray(0, 9 + 12).equals(le(['u8', 0], ['u32', 9], ['u32', 3], ['u32', 1], ['u32', 3], ['u32', 6])));
  assert.ok(pr.subarray(21).equals(le(['u8', 0], ['u32', 3], ['u32', 1], ['u32', 4])));
  const po = collection(image, 'profileOffsets');
  assert.ok(po.equals(le(['u32', 3], ['u32', 21], ['u32', 9], ['u32', 0])));
});

test('profile offsets are sorted by id as unsigned numbers', () => {
  const model = smallModel();
  model.profiles = [
    { id: 4000000000, component: 'C', values: { P: 'x' } },
    { id: 2, component: 'C', values: {} },
    { id: 70000, component: 'C', values: { P: 'x' } },
  ];
  model.components[0].defaultProfile = 2;
  model.nodes[0].noMatch = 2;
  model.nodes[0].hashes[0].next = 70000;
  const po = collection(writeDataFile(model), 'profileOffsets');
  assert.deepEqual([0, 8, 16].map((o) => po.readUInt32LE(o)), [2, 70000, 4000000000]);
  assert.deepEqual([4, 12, 20].map((o) => po.readUInt32LE(o)), [13, 22, 0]);
});

test('single-hash node: bytes, padding node first, leaves negated', () => {
  const nodes = nodesOf(smallModel());
  const expected = Buffer.concat([
    nodeHeader(0, 0, 0, 1, 0, 0), // padding node at offset 0
    nodeHeader(0, 0, 10, 3, 1, 0), // noMatch: profile 1 at offset 0
    hashRecord(96516678, -13), // "abc" -> profile 2 at offset 13
  ]);
  assert.ok(nodes.equals(expected), nodes.toString('hex'));
});

test('sorted-list node: codes sorted as unsigned 32-bit', () => {
  const model = smallModel();
  model.nodes = [{
    label: 'root', window: 2, first: 1, last: 4, noMatch: 2,
    hashes: [{ code: 0xf0000000, next: 1 }, { code: 5, next: 2 }, { code: 0x7fffffff, next: 1 }, { text: 'ab', next: 2 }],
  }];
  const ab = windowHash('ab');
  const sorted = [[5, -13], [ab, -13], [0x7fffffff, 0], [0xf0000000, 0]].sort((a, b) => a[0] - b[0]);
  const expected = Buffer.concat([nodeHeader(0, 0, 0, 1, 0, 0), nodeHeader(-13, 1, 4, 2, 4, 0), ...sorted.map(([c, n]) => hashRecord(c, n))]);
  assert.ok(nodesOf(model).equals(expected));
});

test('hash-table node: slots, collision runs headed by code 0, run terminators', () => {
  const model = smallModel();
  model.nodes = [{
    label: 'root', window: 1, first: 0, last: 0, noMatch: 1, tableSize: 4,
    hashes: [{ code: 1, next: 1 }, { code: 5, next: 2 }, { code: 2, next: 2 }, { code: 9, next: 'leafy' }],
  }, { label: 'leafy', first: 0, last: 0, noMatch: 2, hashes: [] }];
  const leafy = 18 + 18 + 8 * 8;
  const expected = Buffer.concat([
    nodeHeader(0, 0, 0, 1, 0, 0),
    nodeHeader(0, 0, 0, 1, 8, 4),
    hashRecord(0, 0), // slot 0 empty
    hashRecord(0, 4), // slot 1: run of 1, 5, 9 from record 4
    hashRecord(2, -13), // slot 2: code 2
    hashRecord(0, 0), // slot 3 empty
    hashRecord(1, 0), hashRecord(5, -13), hashRecord(9, leafy), hashRecord(0, 0),
    nodeHeader(-13, 0, 0, 1, 0, 0), // a node of no hashes is 18 bytes
  ]);
  const nodes = nodesOf(model);
  assert.ok(nodes.equals(expected), nodes.toString('hex'));
  // The default table size is the smallest prime not below the number of hashes.
  model.nodes[0].tableSize = undefined;
  model.nodes[0].shape = 'table';
  assert.equal(nodesOf(model).readInt32LE(18 + 14), 5);
  // A hash of 0 cannot be stored in a table.
  model.nodes[0].hashes.push({ code: 0, next: 1 });
  assert.throws(() => writeDataFile(model), /hash of 0/);
});

test('positions: absolute in the model, deltas from the parent in the file', () => {
  const model = smallModel();
  model.nodes = [
    { label: 'root', first: 2, last: 20, noMatch: 'b', hashes: [{ text: 'x', next: 'a' }] },
    { label: 'a', first: 5, last: 30, noMatch: 1, hashes: [{ text: 'y', next: 'c' }] },
    { label: 'b', first: 2, last: 20, noMatch: 1, hashes: [{ text: 'z', next: 'c' }] },
    { label: 'c', first: 7, last: 40, noMatch: 1, firstDelta: -1, hashes: [{ text: 'w', next: 2 }] },
    { label: 'unused', first: 9, last: 11, hashes: [{ text: 'v', next: 2 }] },
  ];
  const n = nodesOf(model);
  const at = (k) => 18 + 26 * k;
  assert.deepEqual([n.readInt16LE(at(0) + 5), n.readInt16LE(at(0) + 7)], [2, 20]); // root: absolute
  assert.deepEqual([n.readInt16LE(at(1) + 5), n.readInt16LE(at(1) + 7)], [3, 10]); // a: from root
  assert.deepEqual([n.readInt16LE(at(2) + 5), n.readInt16LE(at(2) + 7)], [0, 0]); // b: from root
  assert.deepEqual([n.readInt16LE(at(3) + 5), n.readInt16LE(at(3) + 7)], [-1, 10]); // c: explicit first, last from a
  assert.deepEqual([n.readInt16LE(at(4) + 5), n.readInt16LE(at(4) + 7)], [9, 11]); // unreferenced: absolute
  assert.equal(n.readInt32LE(at(0)), at(2)); // noMatch to node b
  assert.equal(n.readInt32LE(at(0) + 22), at(1)); // hash -> node a
  // Without the explicit delta, c's two parents disagree: an error naming both.
  delete model.nodes[3].firstDelta;
  assert.throws(() => writeDataFile(model), (e) => e instanceof ModelError && /"c".*conflict.*"a".*"b"/s.test(e.message));
});

test('no node a graph refers to sits at offset 0', () => {
  const model = smallModel({ padding: false });
  assert.throws(() => writeDataFile(model), /offset 0/);
  model.nodes.unshift({ label: 'spare', hashes: [] });
  const n = nodesOf(model);
  assert.equal(n.length, 18 + 26);
  assert.equal(collection(writeDataFile(model), 'rootNodes').readInt32LE(0), 18);
});

test('default noMatch: the default profile of the component whose root reaches the node', () => {
  const model = smallModel();
  model.components[0].defaultProfile = 2;
  model.nodes = [{ label: 'root', hashes: [{ text: 'a', next: 'child' }] }, { label: 'child', hashes: [{ text: 'b', next: 1 }] }];
  const n = nodesOf(model);
  assert.equal(n.readInt32LE(18), -13);
  assert.equal(n.readInt32LE(18 + 26), -13);
});

test('raw records and raw targets for malformed-but-parsable nodes', () => {
  const model = smallModel();
  model.nodes = [{ label: 'root', window: 3, tableSize: 2, records: [{ code: 7, next: { raw: 12345 } }, { text: 'abc', next: 2 }, { code: 0 }], noMatch: { raw: -999 } }];
  const n = nodesOf(model);
  assert.ok(n.subarray(18).equals(Buffer.concat([nodeHeader(-999, 0, 0, 3, 3, 2), hashRecord(7, 12345), hashRecord(96516678, -13), hashRecord(0, 0)])));
});

test('raw header overrides', () => {
  const image = writeDataFile(smallModel({ header: { formatMinor: 9, strings: { count: 77 }, nodes: { start: 1 } } }));
  assert.equal(image.readInt32LE(4), 9);
  const h = collectionHeaders(image);
  assert.equal(h.strings.count, 77);
  assert.equal(h.nodes.start, 1);
});

test('stored value types are written into the strings collection in their stored binary forms', () => {
  const model = smallModel();
  const prop = (name, valueType, values) => ({ name, component: 'C', valueType, isList: true, values });
  model.properties = [
    prop('Int', 'integer', [-7]),
    prop('Float', 'float', ['0.5']),
    prop('Byte', 'byte', [255]),
    prop('Ip4', 'ip', ['10.0.0.1']),
    prop('Ip6', 8, ['2001:db8::1']),
    prop('Wkb', 'wkb', ['0101000000000000000000f83f00000000000000c0']),
    prop('A90', 'angle90', [90]),
    prop('A180', 12, [90]),
    prop('Reduced', 'wkbReduced', ['0101ff7f00c0']),
    prop('IntText', { valueType: 1 }.valueType, ['12']),
  ];
  model.properties[9].storage = 'text';
  model.profiles = [{ id: 1, component: 'C', values: { Int: -7 } }];
  model.nodes[0].hashes[0].next = 1;
  const image = writeDataFile(model);
  const s = collection(image, 'strings');
  const v = collection(image, 'values');
  const at = (k) => v.readInt32LE(14 * k + 2);
  assert.equal(s.readInt32LE(at(0)), -7);
  assert.equal(s.readFloatLE(at(1)), 0.5);
  assert.equal(s[at(2)], 255);
  assert.deepEqual([...s.subarray(at(3), at(3) + 6)], [4, 0, 10, 0, 0, 1]);
  assert.equal(s.readInt16LE(at(4)), 16);
  assert.equal(s.subarray(at(4) + 2, at(4) + 18).toString('hex'), '20010db8000000000000000000000001');
  assert.equal(s.readInt16LE(at(5)), 21);
  assert.equal(s.subarray(at(5) + 2, at(5) + 23).toString('hex'), '0101000000000000000000f83f00000000000000c0');
  assert.equal(s.readInt16LE(at(6)), 32767);
  assert.equal(s.readInt16LE(at(7)), 16384);
  assert.deepEqual([...s.subarray(at(8), at(8) + 8)], [6, 0, 1, 1, 0xff, 0x7f, 0, 0xc0]);
  assert.equal(stringAt(image, at(9)), '12');
  // The header count still counts records: 10 values plus the texts.
  const texts = ['Small', 'C', 'User-Agent', 'Int', 'Float', 'Byte', 'Ip4', 'Ip6', 'Wkb', 'A90', 'A180', 'Reduced', 'IntText'];
  assert.equal(collectionHeaders(image).strings.count, texts.length + 10);
  for (const [bad, re] of [[['integer', '1.5'], /32-bit integer/], [['byte', 256], /byte/], [['ip', '1.2.3'], /IP/], [['wkb', 'xyz'], /hex/], [['angle90', 91], /angle/]]) {
    const m = smallModel();
    m.properties.push(prop('X', bad[0], [bad[1]]));
    assert.throws(() => writeDataFile(m), re);
  }
});

test('model errors are ModelErrors that say where', () => {
  const cases = [
    [(m) => { m.nodes[0].hashes[0].next = 'nowhere'; }, /nodes\[0\].*no node labelled "nowhere"/],
    [(m) => { m.nodes[0].hashes[0].next = 99; }, /no profile with id 99/],
    [(m) => { m.profiles[1].id = 1; }, /duplicate profile id 1/],
    [(m) => { m.profiles[0].values = { Nope: 'x' }; }, /profiles\[0\].*no property "Nope"/],
    [(m) => { m.profiles[0].values = { P: ['a', 'b'] }; }, /not a list/],
    [(m) => { m.properties[0].component = 'Z'; }, /properties\[0\].component: no component "Z"/],
    [(m) => { m.nodes[0].hashes.push({ text: 'abcd', next: 1 }); }, /window length 3/],
    [(m) => { m.nodes[0].hashes.push({ text: 'abc', next: 1 }); }, /twice/],
    [(m) => { m.nodes[0].noMatch = 'root'; }, /cycle/],
    [(m) => { m.nodes[0].shape = 'single'; m.nodes[0].hashes = []; }, /exactly one hash/],
    [(m) => { m.nodes[0].first = 40000; }, /first/],
    [(m) => { m.components[0].headers[0].performance = undefined; }, /performance: missing/],
    [(m) => { m.version = 'four'; }, /version/],
    [(m) => { m.published = '2024/01/01'; }, /published/],
  ];
  for (const [change, re] of cases) {
    const m = smallModel();
    change(m);
    assert.throws(() => writeDataFile(m), (e) => e instanceof ModelError && re.test(e.message), String(re));
  }
  assert.throws(() => writeDataFile(null), ModelError);
});

test('command line: writes the image, creates the output folder, fails clearly on a bad model', () => {
  const dir = tempDir();
  const out = path.join(dir, 'deep', 'er', 'tiny.hash');
  const ok = runTool('write-datafile.js', [path.join(FIXTURES, 'tiny.json'), out]);
  assert.equal(ok.status, 0, ok.stderr);
  assert.ok(fs.readFileSync(out).equals(writeDataFile(loadModel('tiny'))));
  const badModel = writeModelFile(dir, 'bad', { components: [{ name: 'X' }] });
  const bad = runTool('write-datafile.js', [badModel, path.join(dir, 'bad.hash')]);
  assert.equal(bad.status, 1);
  assert.match(bad.stderr, /bad\.json: components\[0\]: no profile/);
  assert.equal(fs.existsSync(path.join(dir, 'bad.hash')), false);
  const notJson = runTool('write-datafile.js', [writeModelFile(dir, 'broken', '{'), path.join(dir, 'x.hash')]);
  assert.equal(notJson.status, 1);
  assert.match(notJson.stderr, /cannot read the model/);
  assert.equal(runTool('write-datafile.js', []).status, 2);
});

test('the fixture models write, and basic.json is what its generator makes', () => {
  for (const f of fs.readdirSync(FIXTURES).filter((x) => x.endsWith('.json'))) {
    assert.doesNotThrow(() => writeDataFile(JSON.parse(fs.readFileSync(path.join(FIXTURES, f), 'utf8'))), f);
  }
  const { model, render } = require('../../tools/fixtures/make-basic');
  assert.equal(fs.readFileSync(path.join(FIXTURES, 'basic.json'), 'utf8'), render(model), 'run node tools/fixtures/make-basic.js');
});

test('basic.json layout as docs/datafile.md describes it', () => {
  const model = loadModel('basic');
  const image = writeDataFile(model);
  assert.equal(image.length, 9198);
  const h = collectionHeaders(image);
  const want = {
    strings: [182, 3404, 166], components: [3586, 116, 4], maps: [3702, 12, 3], properties: [3714, 968, 22], values: [4682, 1624, 116],
    profiles: [6306, 1358, 50], rootNodes: [7664, 72, 9], nodes: [7736, 1062, 23], profileOffsets: [8798, 400, 50],
  };
  for (const [name, [start, length, count]] of Object.entries(want)) assert.deepEqual(h[name], { start, length, count }, name);
  const c = collection(image, 'components');
  const comps = [];
  for (let o = 0; o < c.length; o += 11 + 8 * c.readUInt16LE(o + 9)) {
    const pairs = [];
    for (let k = 0; k < c.readUInt16LE(o + 9); k++) pairs.push([stringAt(image, c.readInt32LE(o + 11 + 8 * k)), c.readInt32LE(o + 15 + 8 * k)]);
    comps.push([c[o], stringAt(image, c.readInt32LE(o + 1)), c.readInt32LE(o + 5), pairs]);
  }
  assert.deepEqual(comps, [
    [1, 'HardwarePlatform', 0, [['User-Agent', 0], ['sec-ch-ua-model', 1]]],
    [2, 'Platform', 654, [['User-Agent', 2], ['sec-ch-ua-platform', 3], ['sec-ch-ua-platform\x1fsec-ch-ua-platform-version', 4]]],
    [3, 'Browser', 937, [['User-Agent', 5], ['sec-ch-ua', 6], ['sec-ch-ua-full-version-list', 7]]],
    [4, 'Crawler', 1273, [['User-Agent', 8]]],
  ]);
  assert.equal(c.readInt32LE(11), 76);
  const r = collection(image, 'rootNodes');
  assert.deepEqual([0, 1, 2, 3, 4, 5, 6, 7, 8].map((k) => [r.readInt32LE(8 * k), r.readInt32LE(8 * k + 4)]),
    [[18, 198], [224, 224], [306, 306], [482, 482], [540, 540], [634, 634], [910, 910], [978, 978], [1012, 1012]]);
  const doc = fs.readFileSync(path.join(__dirname, '..', '..', 'docs', 'datafile.md'), 'utf8');
  for (const [name, [start, length, count]] of Object.entries(want)) {
    const label = name.replace(/([A-Z])/g, ' $1').toLowerCase();
    assert.ok(doc.includes(`| ${label} | ${start} | ${length} | ${count} |`), `docs table row for ${name}`);
  }
});
