'use strict';
// What a server holds, given to detect() and explain() as it is: a User-Agent string, a
// WHATWG Headers, a fetch Request and a Map each give the answer of the equivalent
// headers object (or request), on the direct path and through the object interface.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadModule, root } = require('./module-helpers');

const { DeviceDetector } = loadModule();
const skip = !fs.existsSync(path.join(root, 'data', 'default.hash')) && 'the default data is not built';

const chrome = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile Safari/537.36';
const hints = { 'sec-ch-ua-platform': '"Android"', 'sec-ch-ua-model': '"SM-S918B"', 'sec-ch-ua-mobile': '?1' };

function bothPaths() {
  process.env.QVX_DIRECT = '0';
  let viaObjects;
  try { viaObjects = new DeviceDetector(); } finally { delete process.env.QVX_DIRECT; }
  return [new DeviceDetector(), viaObjects];
}

// The same answer: values, device id, the evidence read and the hints asked for.
function assertSame(d, input, equivalent, label) {
  const got = d.detect(input);
  const want = d.detect(equivalent);
  assert.deepEqual(got, want, label);
  assert.equal(d.acceptCH(got), d.acceptCH(want), label);
  assert.deepEqual(d.explain(input).evidence, d.explain(equivalent).evidence, label);
}

test('a User-Agent string, Headers, a Request and a Map detect as their headers object', { skip }, () => {
  for (const d of bothPaths()) {
    const path_ = d.direct ? 'direct' : 'object interface';
    assertSame(d, chrome, { 'user-agent': chrome }, `string, ${path_}`);
    assert.notEqual(d.detect(chrome).deviceId.split('-')[0], '0', 'the string is read as the User-Agent');

    const headers = { 'User-Agent': chrome, ...hints, Cookie: 'a=b; QVX_ScreenPixelsHeight=456' };
    assertSame(d, new Headers(headers), headers, `Headers, ${path_}`);
    assertSame(d, new Map(Object.entries(headers)), headers, `Map, ${path_}`);
    // A Map holds repeated headers as arrays, and may hold prefixed evidence keys.
    assertSame(d, new Map([['user-agent', [chrome]], ['sec-ch-ua-platform', ['"Android"']]]),
      { 'user-agent': chrome, 'sec-ch-ua-platform': '"Android"' }, `Map of arrays, ${path_}`);
    assertSame(d, new Map([['header.user-agent', chrome], ['query.QVX_ScreenPixelsWidth', '123']]),
      { 'header.user-agent': chrome, 'query.QVX_ScreenPixelsWidth': '123' }, `Map of evidence, ${path_}`);

    // A fetch Request: its headers, and the query of its URL (not the fragment).
    const request = new Request('https://example.test/page?QVX_ScreenPixelsWidth=%31%32%33&x=1#QVX_ScreenPixelsHeight=9',
      { headers });
    const asNode = { headers: Object.fromEntries(Object.entries(headers).map(([k, v]) => [k.toLowerCase(), v])),
      url: '/page?QVX_ScreenPixelsWidth=%31%32%33&x=1' };
    assertSame(d, request, asNode, `Request, ${path_}`);
    const evidence = d.explain(request).evidence;
    assert.equal(evidence['header.user-agent'], chrome);
    if (d.properties.includes('ScreenPixelsWidth')) {
      assert.equal(evidence['query.qvx_screenpixelswidth'], '123', path_);
      assert.equal(evidence['cookie.qvx_screenpixelsheight'], '456', path_);
    }
  }
});

test('inputs of no request form stay TypeErrors', { skip }, () => {
  for (const d of bothPaths()) {
    for (const [input, message] of [
      [42, /not a number/], [null, /not null/], [undefined, /not undefined/], [[chrome], /not an array/],
      [new Map([[1, chrome]]), /Map's keys must be text, not a number/],
      [new Map([['user-agent', 7]]), /"user-agent" must be text/],
    ]) {
      assert.throws(() => d.detect(input), (e) => e instanceof TypeError && message.test(e.message), String(message));
      assert.throws(() => d.explain(input), TypeError);
    }
  }
});

test('a request detects as its headers object with its query, whatever its headers hold', { skip }, () => {
  // A request's headers are read before the call and handed over in its arguments;
  // every rule of the headers object holds for them: letter case, prefixed keys, the
  // later spelling, arrays, absent values, cookies, wrong types and getters.
  const d = new DeviceDetector();
  const hinted = { 'user-agent': chrome, ...hints };
  // More kept keys than the call's stack holds (24 spellings of two headers, each
  // upper-casing the letters of the bits of its number), and more than go in the
  // arguments of a call: the later spelling still wins.
  const spelt = (name, bits) => {
    let letter = 0;
    return [...name].map((c) => (c === '-' ? c : (bits >> letter++) & 1 ? c.toUpperCase() : c)).join('');
  };
  const many = {};
  for (let i = 0; i < 20; i++) many[spelt('user-agent', i)] = i === 19 ? chrome : 'x';
  for (let i = 0; i < 4; i++) many[spelt('sec-ch-ua-mobile', i)] = i === 3 ? '?1' : '?0';
  const cases = [
    ['node headers with hints', hinted, ''],
    ['the User-Agent alone', { 'user-agent': chrome, host: 'a.test' }, ''],
    ['a query string', { 'user-agent': chrome }, 'x=1&QVX_ScreenPixelsWidth=%31%32%33'],
    ['letter case and prefixes', { 'User-Agent': 'x', 'header.user-agent': chrome, 'Sec-CH-UA-Mobile': '?1' }, ''],
    ['arrays and absent values', { 'user-agent': [chrome.slice(0, 30), chrome.slice(30)], 'sec-ch-ua-model': undefined, 'sec-ch-ua-mobile': null }, ''],
    ['cookies', { 'user-agent': chrome, cookie: 'a=b; QVX_ScreenPixelsHeight=456', 'cookie.qvx_screenpixelswidth': '9' }, ''],
    ['many spellings', many, ''],
    ['more spellings than go in arguments', Object.fromEntries(Array.from({ length: 500 }, (_, i) => [spelt('user-agent', i), i === 499 ? chrome : 'x'])), 'a=1'],
  ];
  assert.equal(Object.keys(cases.at(-1)[1]).length, 500);
  for (const [label, headers, query] of cases) {
    const evidence = { ...headers };
    for (const [k, v] of new URLSearchParams(query)) evidence[`query.${k}`] = v;
    const got = d.detect({ headers, url: query ? `/p?${query}` : '/p', method: 'GET' });
    assert.deepEqual(got, d.detect(evidence), label);
    assert.equal(d.acceptCH(got), d.acceptCH(d.detect(evidence)), label);
  }

  const message = (f) => { try { f(); } catch (e) { return `${e.name}: ${e.message}`; } return 'no error'; };
  for (const headers of [{ 'user-agent': 5 }, { 'user-agent': chrome, 'Sec-CH-UA': {} }, { cookie: [1] }]) {
    const m = message(() => d.detect({ headers, url: '/' }));
    assert.match(m, /^TypeError: evidence "/);
    assert.equal(m, message(() => d.detect(headers)));
  }

  // A getter runs once, and a detection nested in it leaves the outer call whole.
  let reads = 0;
  const withGetter = { 'user-agent': chrome, get 'sec-ch-ua-mobile'() { reads++; d.detect('x'); return '?1'; }, 'x-other': '1' };
  Object.defineProperty(withGetter, 'x-unread', { enumerable: true, get() { throw new Error('an unread key was read'); } });
  assert.deepEqual(d.detect({ headers: withGetter, url: '/' }), d.detect({ 'user-agent': chrome, 'sec-ch-ua-mobile': '?1' }));
  assert.equal(reads, 1);
});
