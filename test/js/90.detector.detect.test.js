'use strict';
// DeviceDetector.detect, explain and acceptCH: the input forms, typed values as the data's
// metadata types them, the direct path against the object interface, hostile evidence.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { loadModule, root } = require('./module-helpers');

const m = loadModule();
const { DeviceDetector } = m;
const defaultData = path.join(root, 'data', 'default.hash');
const skip = !fs.existsSync(defaultData) && 'the default data is not built';

const chrome = 'Mozilla/5.0 (Linux; Android 13; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';
const userAgents = skip ? [] : require('../../bench/user-agents').benchUserAgents().slice(0, 400);

// A detector through the object interface, for comparison with the direct path.
function objectPath(options) {
  process.env.QVX_DIRECT = '0';
  try { return new DeviceDetector(options); } finally { delete process.env.QVX_DIRECT; }
}

// The metadata type of every property of the data.
function typesOf() {
  const engine = new m.EngineHashSwig(defaultData, null, null);
  const props = engine.getMetaData().getProperties();
  const types = {};
  for (let i = 0; i < props.getSize(); i++) {
    const p = props.getByIndex(i);
    types[p.getName()] = p.getIsList() ? 'list' : p.getType();
  }
  return types;
}

test('values are typed by the metadata, frozen, and equal to the object interface', { skip }, () => {
  const direct = new DeviceDetector();
  const viaObjects = objectPath();
  assert.equal(direct.direct, true, 'the direct addon is built');
  assert.equal(viaObjects.direct, false);
  const types = typesOf();
  const check = {
    bool: (v) => typeof v === 'boolean',
    int: (v) => Number.isInteger(v),
    double: (v) => typeof v === 'number',
    list: (v) => Array.isArray(v) && Object.isFrozen(v) && v.every((x) => typeof x === 'string'),
  };
  let seen = 0;
  for (const ua of userAgents) {
    const headers = { 'User-Agent': ua };
    const r = direct.detect(headers);
    assert.ok(Object.isFrozen(r));
    assert.equal(Object.getPrototypeOf(r), Object.prototype);
    assert.deepEqual(Object.keys(r), [...direct.properties, 'deviceId']);
    assert.match(r.deviceId, /^\d+(-\d+)*$/);
    for (const name of direct.properties) {
      const v = r[name];
      if (v === null) continue;
      seen++;
      assert.ok((check[types[name]] || ((x) => typeof x === 'string'))(v), `${name} (${types[name]}): ${JSON.stringify(v)}`);
    }
    assert.deepEqual(r, viaObjects.detect(headers), ua);
  }
  assert.ok(seen > 0);
});

test('headers objects, evidence objects and requests give the same evidence', { skip }, async () => {
  const d = new DeviceDetector();
  const hint = d.hintHeaders[0];
  const forms = [
    { 'User-Agent': chrome },
    { 'user-agent': chrome },
    { 'USER-AGENT': [chrome] },
    { 'header.user-agent': chrome },
    { 'Header.User-Agent': chrome, 'x-other': 5 }, // unread keys are not looked at
  ];
  const expected = d.detect(forms[0]);
  for (const f of forms) assert.deepEqual(d.detect(f), expected, JSON.stringify(Object.keys(f)));

  if (hint) {
    // Repeated headers are joined as HTTP joins them.
    const ev = d.explain({ 'user-agent': chrome, [hint]: ['"a"', '"b"'] }).evidence;
    assert.equal(ev[`header.${hint}`], '"a", "b"');
  }

  // A real request: headers, cookies from the Cookie header, the query string of the URL.
  const seen = await new Promise((resolve, reject) => {
    const server = http.createServer((req, res) => {
      try {
        resolve({ result: d.detect(req), explained: d.explain(req) });
      } catch (e) { reject(e); }
      res.end();
      server.close();
    });
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      http.get({ port, host: '127.0.0.1', path: '/page?QVX_ScreenPixelsWidth=%31%32%33&other=x',
        headers: { 'User-Agent': chrome, Cookie: 'a=b; QVX_ScreenPixelsHeight=456; c=d' } }, (res) => res.resume())
        .on('error', reject);
    });
  });
  assert.equal(seen.explained.evidence['header.user-agent'], chrome);
  const keys = Object.keys(seen.explained.evidence);
  if (d.properties.includes('ScreenPixelsWidth')) {
    assert.equal(seen.explained.evidence['query.qvx_screenpixelswidth'], '123', keys.join());
    assert.equal(seen.explained.evidence['cookie.qvx_screenpixelsheight'], '456', keys.join());
    assert.ok(!keys.some((k) => /other|\.a$|\.c$/.test(k)), 'only evidence the engine reads');
  }
  // The same request as an evidence object.
  const asEvidence = d.detect({ 'header.user-agent': chrome, 'query.QVX_ScreenPixelsWidth': '123',
    'cookie.QVX_ScreenPixelsHeight': '456' });
  assert.deepEqual(seen.result, asEvidence);
});

test('explain: the values of detect, reasons for missing values, match details per component', { skip }, () => {
  const d = new DeviceDetector();
  for (const headers of [{ 'user-agent': chrome }, { 'user-agent': '' }, {}]) {
    const r = d.detect(headers);
    const e = d.explain(headers);
    const { deviceId, ...values } = r;
    assert.deepEqual(e.values, values);
    assert.equal(e.deviceId, deviceId);
    for (const name of d.properties) {
      assert.equal(typeof e.noValueReasons[name] === 'string', values[name] === null, name);
    }
    assert.ok(['NONE', 'PERFORMANCE', 'COMBINED', 'PREDICTIVE'].includes(e.method));
    for (const k of ['difference', 'drift', 'iterations', 'matchedNodes']) assert.equal(typeof e[k], 'number', k);
    assert.equal(e.components.length, deviceId.split('-').length);
    for (const c of e.components) {
      assert.equal(typeof c.name, 'string');
      assert.equal(c.profileId, Number(deviceId.split('-')[c.index]));
    }
  }
  const objects = objectPath().explain({ 'user-agent': chrome });
  const direct = d.explain({ 'user-agent': chrome });
  for (const k of ['values', 'deviceId', 'noValueReasons', 'method', 'difference', 'drift', 'iterations', 'matchedNodes', 'evidence']) {
    assert.deepEqual(direct[k], objects[k], k);
  }
});

test('acceptCH names the hints the data asks for that the request lacks', { skip }, () => {
  for (const d of [new DeviceDetector(), objectPath()]) {
    const asked = (r) => {
      const out = new Set();
      for (const n of d.properties.filter((p) => p.endsWith('Accept-CH'))) {
        for (const h of String(r[n] || '').split(',')) if (d.hintHeaders.includes(h.trim().toLowerCase())) out.add(h.trim().toLowerCase());
      }
      return out;
    };
    for (const ua of [chrome, ...userAgents.slice(0, 50)]) {
      const r = d.detect({ 'user-agent': ua });
      const want = asked(r);
      assert.deepEqual(new Set(d.acceptCH(r).split(',').filter(Boolean)), want, ua);
      if (want.size === 0) continue;
      // With every hint present nothing is asked for; with one present, the others.
      const all = { 'user-agent': ua };
      for (const h of d.hintHeaders) all[h] = '?0';
      assert.equal(d.acceptCH(d.detect(all)), '');
      const first = [...want][0];
      const one = d.detect({ 'user-agent': ua, [first]: '?0' });
      if (asked(one).has(first)) assert.ok(!d.acceptCH(one).split(',').includes(first));
    }
    assert.throws(() => d.acceptCH(null), TypeError);
    assert.equal(d.acceptCH({}), '');
  }
});

test('hostile evidence: wrong types are TypeErrors naming the key; huge and odd texts work', { skip }, () => {
  const both = [new DeviceDetector(), objectPath()];
  // Texts beyond ASCII are encoded alike on both paths.
  for (const odd of [`${chrome} caf\u00e9`, `\u00e9${chrome}`, `${chrome} \u4e2d\u6587`, `${chrome} \uD83D\uDCBB`, `${chrome}\uD800`]) {
    if (odd.isWellFormed()) {
      assert.deepEqual(both[0].explain({ 'user-agent': odd }).evidence, both[1].explain({ 'user-agent': odd }).evidence);
    }
    assert.deepEqual(both[0].detect({ 'user-agent': odd }), both[1].detect({ 'user-agent': odd }));
  }
  for (const d of both) {
    const wrong = [
      [{ 'user-agent': 5 }, /"user-agent" must be text or an array of text, not a number/],
      [{ 'User-Agent': { a: 1 } }, /"User-Agent" must be text .* not an object/],
      [{ 'user-agent': ['ok', 7] }, /"user-agent" .* an array holding a number/],
      [{ 'header.user-agent': true }, /"header.user-agent" .* not a boolean/],
      [{ 'cookie.QVX_ProfileIds': ['1'] }, /"cookie.QVX_ProfileIds" must be text, not an array/],
      [{ cookie: 12 }, /"cookie" must be text/],
      [42, /detection input must be .* not a number/],
      [null, /not null/],
      [[chrome], /not an array/],
      [undefined, /not undefined/],
    ];
    for (const [input, message] of wrong) {
      assert.throws(() => d.detect(input), (e) => e instanceof TypeError && message.test(e.message), String(message));
      assert.throws(() => d.explain(input), TypeError);
    }
    // After a refused input the next detection is whole.
    const clean = d.detect({ 'user-agent': chrome });
    const huge = `${chrome} ${'x'.repeat(1 << 20)}`;
    assert.equal(d.detect({ 'user-agent': huge }).deviceId.split('-').length, clean.deviceId.split('-').length);
    const many = { 'user-agent': chrome };
    for (let i = 0; i < 10000; i++) many[`x-header-${i}`] = `value ${i}`;
    assert.deepEqual(d.detect(many), clean);
    for (const odd of ['\uD800', 'Mozilla/5.0 \uDFFF\uD800 (iPhone', `${chrome}\u0000tail`, '\u0000', '💻'.repeat(1000)]) {
      const r = d.detect({ 'user-agent': odd, 'sec-ch-ua': odd, cookie: `QVX_ProfileIds=${odd}` });
      assert.equal(typeof r.deviceId, 'string');
    }
    // A zero character ends the text, as the engine reads texts.
    assert.deepEqual(d.detect({ 'user-agent': `${chrome}\u0000tail` }), clean);
    assert.deepEqual(d.detect({ 'user-agent': chrome }), clean);
  }
});

test('overridden values follow the request, not an earlier one', { skip }, () => {
  const direct = new DeviceDetector();
  const viaObjects = objectPath();
  let overridden = 0;
  for (const p of direct.properties) {
    const seen = new Set();
    for (const v of ['111', '222', '111']) {
      const headers = { 'user-agent': chrome, cookie: `QVX_${p}=${v}` };
      const r = direct.detect(headers);
      assert.deepEqual(r, viaObjects.detect(headers), `${p}=${v}`);
      seen.add(JSON.stringify(r[p]));
    }
    if (seen.size === 2) overridden++;
    else assert.equal(seen.size, 1, p);
  }
  if (direct.properties.includes('ScreenPixelsWidth')) assert.ok(overridden > 0);
});

test('property names from the data are own properties, whatever they are', () => {
  const { tempDir, writeModelFile, runTool } = require('./helpers');
  const dir = tempDir();
  // Written as JSON text: an object literal would take "__proto__" as its prototype.
  const json = `{
    "name": "Odd names",
    "components": [{ "id": 1, "name": "C", "defaultProfile": 1,
      "headers": [{ "name": "User-Agent", "performance": "root", "predictive": "root" }] }],
    "properties": [{ "name": "__proto__", "component": "C" }, { "name": "constructor", "component": "C" },
      { "name": "a\\"b\\u2028", "component": "C" }],
    "profiles": [
      { "id": 1, "component": "C", "values": { "__proto__": "one", "constructor": "c1", "a\\"b\\u2028": "x" } },
      { "id": 2, "component": "C", "values": { "__proto__": "two", "constructor": "c2", "a\\"b\\u2028": "y" } }
    ],
    "nodes": [{ "label": "root", "first": 0, "last": 10, "noMatch": 1, "hashes": [{ "text": "abc", "next": 2 }] }]
  }`;
  const file = path.join(dir, 'odd.hash');
  const run = runTool('write-datafile.js', [writeModelFile(dir, 'odd', json), file]);
  assert.equal(run.status, 0, run.stderr);
  for (const d of [new DeviceDetector({ dataFile: file, predictiveGraph: true }), objectPath({ dataFile: file, predictiveGraph: true })]) {
    const r = d.detect({ 'user-agent': 'xxabcxx' });
    assert.equal(Object.getPrototypeOf(r), Object.prototype);
    assert.deepEqual(Object.keys(r), ['__proto__', 'constructor', 'a"b\u2028', 'deviceId']);
    assert.equal(Object.getOwnPropertyDescriptor(r, '__proto__').value, 'two');
    assert.equal(r.constructor, 'c2');
    assert.equal(Object.getPrototypeOf(d.explain({ 'user-agent': 'xxabcxx' }).values), Object.prototype);
  }
});
