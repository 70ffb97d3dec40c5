'use strict';
// One evidence reader and one explain(): the direct path and the object interface
// (QVX_DIRECT=0) read cookies, query strings, percent-escapes, arrays and names in any
// letter case alike, as a browser sends cookies and as URLSearchParams reads a query, and
// explain() has one shape on both.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadModule, root } = require('./module-helpers');

const { DeviceDetector } = loadModule();
const defaultData = path.join(root, 'data', 'default.hash');
const skip = !fs.existsSync(defaultData) && 'the default data is not built';

const chrome = 'Mozilla/5.0 (Linux; Android 13; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';
const H = 'cookie.qvx_screenpixelsheight';
const W = 'query.qvx_screenpixelswidth';

function bothPaths() {
  const direct = new DeviceDetector();
  process.env.QVX_DIRECT = '0';
  try { return [['direct', direct], ['object interface', new DeviceDetector()]]; } finally { delete process.env.QVX_DIRECT; }
}

// A request with the headers and the URL.
const request = (url, headers = {}) => ({ method: 'GET', url, headers: { 'user-agent': chrome, ...headers } });

// [what, input, the evidence expected of the keys H and W (absent: undefined)]
const cases = [
  // Cookies: split on ';', trimmed of spaces and tabs only, nothing decoded.
  ['cookie trimmed of tabs and spaces', request('/', { cookie: 'a=1;\tQVX_ScreenPixelsHeight=\t390\t ; b=2' }), { [H]: '390' }],
  ['cookie name in any case', request('/', { cookie: 'qvx_SCREENPIXELSHEIGHT=390' }), { [H]: '390' }],
  ['cookie quotes and percent signs kept', request('/', { cookie: 'QVX_ScreenPixelsHeight="3%390"' }), { [H]: '"3%390"' }],
  ['other whitespace is part of the cookie', request('/', { cookie: 'QVX_ScreenPixelsHeight=\u00a0390\n' }), { [H]: '\u00a0390\n' }],
  ['first of repeated cookies', request('/', { cookie: 'QVX_ScreenPixelsHeight=1; QVX_ScreenPixelsHeight=2' }), { [H]: '1' }],
  ['pair without "=" or name skipped', request('/', { cookie: 'QVX_ScreenPixelsHeight; =5; QVX_ScreenPixelsHeight=7' }), { [H]: '7' }],
  ['empty cookie value', request('/', { cookie: 'QVX_ScreenPixelsHeight=' }), { [H]: '' }],
  ['cookie cut at a zero character', request('/', { cookie: 'QVX_ScreenPixelsHeight=1\u00002' }), { [H]: '1' }],
  ['Cookie header as an array', request('/', { cookie: ['a=1', 'QVX_ScreenPixelsHeight=5'] }), { [H]: '5' }],
  ['later spelling of the Cookie header', { 'user-agent': chrome, Cookie: 'QVX_ScreenPixelsHeight=1', cookie: 'QVX_ScreenPixelsHeight=2' }, { [H]: '2' }],
  ['explicit cookie key wins', { 'user-agent': chrome, cookie: 'QVX_ScreenPixelsHeight=5', 'cookie.QVX_ScreenPixelsHeight': '8' }, { [H]: '8' }],
  // Queries: as URLSearchParams reads them.
  ['invalid UTF-8 escape', request('/p?QVX_ScreenPixelsWidth=%E9'), { [W]: '\ufffd' }],
  ['escapes as UTF-8 bytes', request('/p?QVX_ScreenPixelsWidth=%C3%A9%e2%82%AC'), { [W]: '\u00e9\u20ac' }],
  ['cut and broken sequences', request('/p?QVX_ScreenPixelsWidth=%F0%9F%92%E9A%ED%A0%80'), { [W]: '\ufffd\ufffdA\ufffd\ufffd\ufffd' }],
  ['bad escapes kept, good ones decoded', request('/p?QVX_ScreenPixelsWidth=%zz%41%4'), { [W]: '%zzA%4' }],
  ['plus is a space', request('/p?QVX_ScreenPixelsWidth=a+b%2Bc'), { [W]: 'a b+c' }],
  ['escaped and upper-case name', request('/p?QVX_SCREEN%50ixelsWidth=3'), { [W]: '3' }],
  ['first of repeated parameters', request('/p?x=1&&QVX_ScreenPixelsWidth=1&QVX_ScreenPixelsWidth=2'), { [W]: '1' }],
  ['parameter without "="', request('/p?QVX_ScreenPixelsWidth'), { [W]: '' }],
  ['value with "="', request('/p?QVX_ScreenPixelsWidth=a=b'), { [W]: 'a=b' }],
  ['query value cut at an escaped zero', request('/p?QVX_ScreenPixelsWidth=4%005'), { [W]: '4' }],
  ['explicit query key wins', { ...request('/p?QVX_ScreenPixelsWidth=1'), headers: { 'user-agent': chrome, 'query.qvx_screenpixelswidth': '9' } }, { [W]: '9' }],
  // Both answers back: each JavaScript twin is blanked, however many answers came.
  ['two answers, each twin blanked', { 'user-agent': chrome, [H]: '6', [W]: '5' }, { [H]: '6', [W]: '5' }],
  // No other character folds into a key: K (U+212A) lower-cases to "k" in JavaScript.
  ['only ASCII letters fold', request('/p?QVX_ScreenPi\u212Aels=1', { cookie: 'QVX_ScreenPixelsHeight\u212A=1' }), {}],
  ['keys in any case and spelling among unread ones', { 'USER-AGENT': chrome, 'x-unread': '1', 'Header.Sec-CH-UA-Mobile': '?1', Accept: '*/*',
    'HEADER.COOKIE': 'QVX_ScreenPixelsHeight=2', 'QUERY.QVX_ScreenPixelsWidth': '4' }, { [H]: '2', [W]: '4' }],
  ['... in header names too', { 'user-agent': chrome, 'COO\u212AIE': 'QVX_ScreenPixelsHeight=3', 'user-agent\u00e9': 'x' }, {}],
];

test('cookies and query strings read alike on both paths', { skip }, () => {
  for (const [name, d] of bothPaths()) {
    for (const [what, input, want] of cases) {
      const evidence = d.explain(input).evidence;
      assert.deepEqual({ [H]: evidence[H], [W]: evidence[W] }, { [H]: undefined, [W]: undefined, ...want }, `${name}: ${what}`);
    }
  }
  // The whole evidence, and so the results, agree too.
  const [[, direct], [, objects]] = bothPaths();
  for (const [what, input] of cases) {
    assert.deepEqual(direct.explain(input).evidence, objects.explain(input).evidence, what);
    assert.deepEqual(direct.detect(input), objects.detect(input), what);
  }
});

test('explain has one shape on both paths', { skip }, () => {
  const [[, direct], [, objects]] = bothPaths();
  const inputs = [
    { 'user-agent': chrome },
    { 'user-agent': chrome, 'sec-ch-ua-mobile': '?1', 'sec-ch-ua-platform': '"Android"' },
    { 'user-agent': 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)' },
    { 'user-agent': '' },
    {},
  ];
  for (const input of inputs) {
    const e = direct.explain(input);
    assert.deepEqual(Object.keys(e), ['values', 'deviceId', 'noValueReasons', 'method', 'difference', 'drift',
      'iterations', 'matchedNodes', 'components', 'matches', 'evidence']);
    assert.deepEqual(e, objects.explain(input), JSON.stringify(input));
    const ids = e.deviceId.split('-');
    assert.equal(e.components.length, ids.length);
    e.components.forEach((c, i) => {
      assert.deepEqual(Object.keys(c), ['index', 'name', 'profileId']);
      assert.equal(c.index, i);
      assert.equal(typeof c.name, 'string');
      assert.equal(c.profileId, Number(ids[i]));
    });
    for (const match of e.matches) {
      assert.deepEqual(Object.keys(match), ['deviceId', 'method', 'difference', 'drift', 'matchedUserAgent']);
      assert.match(match.deviceId, /^\d+(-\d+)*$/);
    }
    assert.equal(e.difference, e.matches.reduce((n, x) => n + x.difference, 0));
  }
});

// --- node:http requests -----------------------------------------------------------------
// A request as it arrives: raw header lines (repeated, in any case, empty) that Node turns
// into req.headers; both paths read the request the same way. [what, HTTP version, header
// lines, URL, the evidence expected of the keys UA, MOBILE, H and W].
const http = require('node:http');
const net = require('node:net');
const UA = 'header.user-agent';
const MOBILE = 'header.sec-ch-ua-mobile';
const other = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1';
const requestCases = [
  ['of repeated User-Agents the first', '1.1', [`User-Agent: ${chrome}`, `user-agent: ${other}`], '/', { [UA]: chrome }],
  ['names in any case', '1.1', [`USER-AGENT: ${chrome}`, 'Sec-CH-UA-Mobile: ?1'], '/', { [UA]: chrome, [MOBILE]: '?1' }],
  ['repeated hints joined', '1.1', [`user-agent: ${chrome}`, 'sec-ch-ua-mobile: ?1', 'SEC-CH-UA-MOBILE: ?0'], '/', { [UA]: chrome, [MOBILE]: '?1, ?0' }],
  ['repeated Cookie headers joined', '1.1', ['Cookie: a=1', 'cookie: QVX_ScreenPixelsHeight=390'], '/', { [H]: '390' }],
  ['first cookie over two Cookie headers', '1.1', ['Cookie: QVX_ScreenPixelsHeight=1', 'Cookie: QVX_ScreenPixelsHeight=2'], '/', { [H]: '1' }],
  ['empty values', '1.1', ['User-Agent:', 'sec-ch-ua-mobile: ', 'Cookie:', 'cookie: QVX_ScreenPixelsHeight=4'], '/', { [UA]: '', [MOBILE]: '', [H]: '4' }],
  ['a header named as a key', '1.1', [`header.user-agent: ${other}`, `User-Agent: ${chrome}`, 'Cookie.QVX_ScreenPixelsHeight: 8', 'Cookie: QVX_ScreenPixelsHeight=5'], '/', { [UA]: chrome, [H]: '8' }],
  ['the query string', '1.1', [`User-Agent: ${chrome}`], '/p?x=1&QVX_ScreenPixelsWidth=7', { [UA]: chrome, [W]: '7' }],
  ['"?" alone', '1.1', [`User-Agent: ${chrome}`], '/p?', { [UA]: chrome }],
  ['HTTP/1.0', '1.0', [`User-Agent: ${chrome}`, 'user-agent: x', 'Cookie: QVX_ScreenPixelsHeight=6'], '/p', { [UA]: chrome, [H]: '6' }],
];

// Sends each case's request over its own connection and gives what the handler saw.
async function serveRequests(handler) {
  const seen = [];
  const server = http.createServer((req, res) => { seen.push(handler(req)); res.end(); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try {
    for (const [, version, lines, url] of requestCases) {
      await new Promise((resolve, reject) => {
        const c = net.connect(server.address().port, '127.0.0.1', () => {
          c.end(`GET ${url} HTTP/${version}\r\nHost: x\r\n${lines.map((l) => `${l}\r\n`).join('')}Connection: close\r\n\r\n`);
        });
        c.on('error', reject);
        c.resume();
        c.on('close', resolve);
      });
    }
  } finally {
    await new Promise((r) => server.close(r));
  }
  return seen;
}

test('node:http requests: repeated, cased, empty and cookie headers read alike on both paths', { skip }, async () => {
  const paths = bothPaths();
  const seen = await serveRequests((req) => paths.map(([, d]) => ({ evidence: d.explain(req).evidence, result: d.detect(req) })));
  assert.equal(seen.length, requestCases.length);
  const keys = [UA, MOBILE, H, W];
  requestCases.forEach(([what, , , , want], i) => {
    const [direct, objects] = seen[i];
    assert.deepEqual(Object.fromEntries(keys.map((k) => [k, direct.evidence[k]])), Object.fromEntries(keys.map((k) => [k, want[k]])), what);
    assert.deepEqual(direct.evidence, objects.evidence, what);
    assert.deepEqual(direct.result, objects.result, what);
  });
});
