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
