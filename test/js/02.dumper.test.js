'use strict';
// The reader and dumper (tools/lib/datafile-reader.js, tools/dump-datafile.js) and the
// reference matcher (tools/lib/matcher.js): a round trip of the fixture models through
// the writer and back, problem reports on damaged images, and the evidence table of the
// basic fixture.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writeDataFile, windowHash } = require('../../tools/lib/datafile-writer');
const { readDataFile, dumpDataFile } = require('../../tools/lib/datafile-reader');
const { detect } = require('../../tools/lib/matcher');
const { tempDir, loadModel, fixtureImage, runTool, smallModel } = require('./helpers');

test('round trip of basic.json: components, properties, values, profiles', () => {
  const model = loadModel('basic');
  const d = readDataFile(writeDataFile(model));
  assert.deepEqual(d.problems, []);
  assert.deepEqual(d.header.publishedDate, { year: 2024, month: 6, day: 1 });
  assert.equal(d.strings.find((s) => s.offset === d.header.nameOffset).text, model.name);
  assert.deepEqual(d.components.map((c) => [c.componentId, c.name]), model.components.map((c) => [c.id, c.name]));
  d.components.forEach((c, i) => {
    const names = model.components[i].headers.map((h) => (Array.isArray(h.name) ? h.name.join('\x1f') : h.name));
    assert.deepEqual(c.pairs.map((p) => p.header), names);
  });
  assert.deepEqual(d.maps.map((m) => m.name), model.maps);
  assert.deepEqual(d.properties.map((p) => p.name), model.properties.map((p) => p.name));
  d.properties.forEach((p, i) => {
    const m = model.properties[i];
    assert.equal(p.componentIndex, model.components.findIndex((c) => c.name === m.component));
    assert.equal(p.isList, !!m.isList);
    assert.equal(p.isMandatory, !!m.isMandatory);
    assert.equal(p.isObsolete, !!m.isObsolete);
    assert.equal(p.displayOrder, m.displayOrder || 0);
    assert.equal(p.description, m.description === undefined ? null : m.description);
    assert.deepEqual(p.maps, m.maps || []);
    if (m.default !== undefined) assert.equal(d.values[p.defaultValueIndex].name, m.default);
    else assert.equal(p.defaultValueIndex, -1);
    for (let k = p.firstValueIndex; k >= 0 && k < p.lastValueIndex; k++) {
      assert.ok(Buffer.compare(Buffer.from(d.values[k].name), Buffer.from(d.values[k + 1].name)) < 0);
    }
  });
  assert.equal(d.profiles.length, model.profiles.length);
  d.profiles.forEach((p, i) => {
    const m = model.profiles[i];
    assert.equal(p.profileId, m.id);
    const got = {};
    for (const k of p.valueIndexes) {
      const v = d.values[k];
      const name = d.properties[v.propertyIndex].name;
      (got[name] = got[name] || []).push(v.name);
    }
    const want = Object.fromEntries(Object.entries(m.values).map(([k, v]) => [k, (Array.isArray(v) ? v : [v]).slice().sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)))]));
    assert.deepEqual(got, want, `profile ${m.id}`);
  });
  assert.deepEqual(d.profileOffsets.map((p) => p.profileId), model.profiles.map((p) => p.id).sort((a, b) => a - b));
});

test('round trip of nodes: shapes, absolute positions, targets', () => {
  const model = loadModel('basic');
  const d = readDataFile(writeDataFile(model));
  assert.equal(d.nodes[0].offset, 0);
  assert.equal(d.nodes[0].hashCount, 0);
  const shapes = d.nodes.slice(1).map((n) => n.shape);
  const want = model.nodes.map((n) => n.shape || (n.hashes.length === 1 ? 'single' : 'list'));
  assert.deepEqual(shapes, want);
  d.nodes.slice(1).forEach((n, i) => {
    const m = model.nodes[i];
    assert.deepEqual(d.absolute.get(n.offset), [[m.first, m.last]], m.label);
    assert.equal(n.windowLength, Buffer.byteLength(m.hashes[0].text));
    const codes = new Set(n.hashes.map((x) => x.code));
    for (const hh of m.hashes) assert.ok(codes.has(windowHash(hh.text)), `${m.label} ${hh.text}`);
  });
  const tables = d.nodes.filter((n) => n.shape === 'table');
  assert.ok(tables.some((n) => n.hashes.some((x, k) => k < n.tableSize && x.code === 0 && x.nextOffset > 0)), 'a collision run');
  assert.match(d.describeTarget(0), /^leaf profile 17779 \(@0\)$/);
});

test('dump text shows the header, collections, records and no problems', () => {
  const text = dumpDataFile(fixtureImage('tiny'));
  for (const re of [
    /^header: format 4\.1, name @0 "Quorvex Tiny", published 2024-03-01, next update 2024-04-01$/m,
    /^ {2}strings +start +182 +length +\d+ +count 12$/m,
    /^ {2}\[0\] @0 id 1 "HardwarePlatform" default profile @0 \(id 1\), 1 headers$/m,
    /^ {6}header @\d+ "User-Agent" -> root nodes \[0\]$/m,
    /^ {2}\[0\] "IsMobile" component \[0\] type 3 \(boolean\) order 0 flags \[showValues show\] values 0\.\.1 default \[0\] "False"$/m,
    /^ {2}@17 id 2 component \[0\] HardwarePlatform values \[1,3,4\] IsMobile=True; HardwareName=iPhone; HardwareName=iPhone Pro$/m,
    /^ {2}\[0\] performance node@18 predictive node@18 {2}\(HardwarePlatform "User-Agent"\)$/m,
    new RegExp(`^ {2}@18 single window 6 positions 0,60 absolute \\[0,60\\] hashCount 1 tableSize 0 noMatch leaf profile 1 \\(@0\\)\\n {6}#0 code ${windowHash('iPhone')} -> leaf profile 2 \\(@17\\)$`, 'm'),
    /^problems: none$/m,
  ]) assert.match(text, re);
  const basic = dumpDataFile(fixtureImage('basic'));
  assert.match(basic, /slot \d+: collision run from record \d+/);
  assert.match(basic, /end of run/);
  assert.match(basic, /"sec-ch-ua-platform\\x1fsec-ch-ua-platform-version"/);
  assert.match(basic, /"ScreenPixelsWidth" component \[0\] type 1 \(integer\) stored as text/);
});

test('typed values are shown in their natural form', () => {
  const m = smallModel();
  m.properties.push({ name: 'Ip', component: 'C', valueType: 'ip', values: ['10.0.0.1'] }, { name: 'N', component: 'C', valueType: 'integer', values: [-7] }, { name: 'A', component: 'C', valueType: 'angle90', values: [90] });
  const d = readDataFile(writeDataFile(m));
  assert.deepEqual(d.problems, []);
  assert.deepEqual(d.values.slice(2).map((v) => v.name), ['10.0.0.1', '-7', '90 (raw 32767)']);
});

test('damaged images are reported, not thrown', () => {
  const image = fixtureImage('basic');
  assert.match(readDataFile(image.subarray(0, 100)).problems[0], /shorter than the 182-byte header/);
  const extra = Buffer.concat([image, Buffer.from([0])]);
  assert.ok(readDataFile(extra).problems.some((p) => /1 bytes after the last collection/.test(p)));
  const v42 = Buffer.from(image);
  v42.writeInt32LE(2, 4);
  assert.ok(readDataFile(v42).problems.some((p) => /4\.2 is not 4\.1/.test(p)));
  // Every truncation is read without an exception.
  for (let n = 0; n < image.length; n += 97) assert.doesNotThrow(() => dumpDataFile(image.subarray(0, n)), `length ${n}`);
  // Flipping any byte of tiny (and every 13th of basic) is read without an exception.
  const tiny = fixtureImage('tiny');
  for (const [img, step] of [[tiny, 1], [image, 13]]) {
    for (let k = 0; k < img.length; k += step) {
      for (const x of [0xff, 0x80]) {
        const b = Buffer.from(img);
        b[k] ^= x;
        assert.doesNotThrow(() => dumpDataFile(b), `byte ${k} ^ ${x}`);
      }
    }
  }
});

test('dump command: text, --json, exit codes', () => {
  const dir = tempDir();
  const file = path.join(dir, 'tiny.hash');
  fs.writeFileSync(file, fixtureImage('tiny'));
  const ok = runTool('dump-datafile.js', [file]);
  assert.equal(ok.status, 0, ok.stderr);
  assert.match(ok.stdout, /problems: none/);
  const json = runTool('dump-datafile.js', ['--json', file]);
  assert.equal(json.status, 0);
  assert.equal(JSON.parse(json.stdout).properties[1].name, 'HardwareName');
  fs.writeFileSync(file, Buffer.concat([fixtureImage('tiny'), Buffer.from([1, 2])]));
  const bad = runTool('dump-datafile.js', [file]);
  assert.equal(bad.status, 1);
  assert.match(bad.stdout, /problems \(1\)/);
  assert.equal(runTool('dump-datafile.js', []).status, 2);
});

test('every evidence text of basic.json reaches its profile through the reference matcher', () => {
  const model = loadModel('basic');
  const d = readDataFile(writeDataFile(model));
  assert.ok(model.evidence.length >= 40);
  for (const e of model.evidence) {
    const r = detect(d, e.component, e.header, e.evidence);
    assert.equal(r.profileId, e.profileId, `${e.component} ${e.header}: ${e.evidence}`);
    assert.equal(r.method, e.method, `${e.component} ${e.header}: ${e.evidence}`);
  }
  // With allowUnmatched, an unmatched text gets the component's default profile.
  assert.equal(detect(d, 'Browser', 'User-Agent', 'curl/8.4.0', { allowUnmatched: true }).profileId, 39999);
});

test('matcher edge cases of the graph walk', () => {
  // A one-character text at a root of window 2 follows noMatch.
  const m = smallModel();
  m.nodes = [{ label: 'root', first: 0, last: 5, noMatch: 1, hashes: [{ text: 'ab', next: 2 }] }];
  const d = readDataFile(writeDataFile(m));
  const r = detect(d, 'C', 'User-Agent', 'a');
  assert.equal(r.matched, false);
  assert.equal(r.iterations, 2); // the performance walk, then the predictive walk (same root)
  assert.deepEqual(r.trace.map((t) => t.matched), [false, false]);
  // Drift: a match 4 characters before the node's first position. The root never
  // matches, so the exact walk matches nothing and is repeated with the drift.
  m.nodes = [{ label: 'root', first: 0, last: 0, noMatch: 'n', hashes: [{ text: 'q', next: 1 }] }, { label: 'n', first: 8, last: 8, noMatch: 1, hashes: [{ text: 'abc', next: 2 }] }];
  const d2 = readDataFile(writeDataFile(m));
  assert.equal(detect(d2, 'C', 'User-Agent', 'x...abc.....').matchedNodes, 0);
  const drift = detect(d2, 'C', 'User-Agent', 'x...abc.....', { drift: 10, usePredictiveGraph: false });
  assert.equal(drift.profileId, 2);
  assert.equal(drift.drift, 4);
  assert.equal(drift.iterations, 2 + 2 + 2); // exact walk, breakDepth 2, breakDepth 1
  // Difference: a single-hash node whose code is off by 3.
  m.nodes = [{ label: 'root', first: 0, last: 0, noMatch: 'n', hashes: [{ text: 'q', next: 1 }] }, { label: 'n', first: 0, last: 3, noMatch: 1, window: 3, hashes: [{ code: windowHash('abc') + 3, next: 2 }] }];
  const d3 = readDataFile(writeDataFile(m));
  assert.equal(detect(d3, 'C', 'User-Agent', 'xabc').profileId, null);
  const diff = detect(d3, 'C', 'User-Agent', 'xabc', { difference: 5 });
  assert.equal(diff.profileId, 2);
  assert.equal(diff.difference, 3);
});
