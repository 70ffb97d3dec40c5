'use strict';
// The request middleware and the Fastify plugin over the default data: req.device, the
// Accept-CH / Critical-CH / Vary headers the data calls for (merged with what the
// application set), the options, and errors routed to the framework. Real servers on
// loopback; express and fastify are development dependencies only.

const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');

const available = (() => { try { return !!require('../../index.js').EngineHashSwig; } catch { return false; } })();
const skip = available ? false : 'the native module is not built';

const ANDROID = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/153.0.0.0 Mobile Safari/537.36';
const IPAD = 'Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1';
const HINTS = {
  'sec-ch-ua': '"Chromium";v="153", "Google Chrome";v="153", "Not_A Brand";v="24"',
  'sec-ch-ua-full-version-list': '"Chromium";v="153.0.7390.55", "Google Chrome";v="153.0.7390.55", "Not_A Brand";v="24.0.0.0"',
  'sec-ch-ua-platform': '"Android"',
  'sec-ch-ua-platform-version': '"15.0.0"',
  'sec-ch-ua-model': '"SM-S938B"',
  'sec-ch-ua-mobile': '?1',
};

let shared = null;
function detector() {
  if (!shared) {
    require('../../tools/build-default-data').buildDefaultData({ ifMissing: true, quiet: true });
    const { DeviceDetector } = require('../../lib/device-detector');
    shared = new DeviceDetector();
  }
  return shared;
}
const list = (v) => (v ? String(v).split(',').map((s) => s.trim().toLowerCase()).filter(Boolean) : []);

// Starts `handler` on loopback, runs fn(baseUrl), closes the server.
async function withServer(handler, fn) {
  const server = http.createServer(handler);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try { return await fn(`http://127.0.0.1:${server.address().port}`); } finally {
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
  }
}

test('node:http: req.device, Accept-CH and Vary from the data, merged with the application headers', { skip }, async () => {
  const { middleware } = require('../../index.js');
  const mw = middleware({ detector: detector(), criticalCH: ['sec-ch-ua-model', 'x-not-asked'] });
  assert.equal(mw.detector, detector());
  const asked = list(detector().acceptCH(detector().detect({ 'user-agent': ANDROID })));
  assert.ok(asked.includes('sec-ch-ua-model') && asked.includes('sec-ch-ua-full-version-list'), asked.join());
  await withServer((req, res) => {
    if (req.url.startsWith('/star')) res.setHeader('Vary', '*');
    else if (req.url.startsWith('/dup')) res.setHeader('Vary', ['Accept-Encoding', 'Sec-CH-UA-Model']);
    else res.setHeader('Vary', 'Accept-Encoding');
    mw(req, res, () => {
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({ device: req.device, frozen: Object.isFrozen(req.device) }));
    });
  }, async (base) => {
    // No hints yet: everything the data asks for is asked, and the response varies on it.
    let r = await fetch(`${base}/?x=1`, { headers: { 'User-Agent': ANDROID } });
    let body = await r.json();
    assert.equal(body.device.PlatformName, 'Android');
    assert.equal(body.frozen, true);
    assert.deepEqual(list(r.headers.get('accept-ch')), asked);
    assert.deepEqual(list(r.headers.get('critical-ch')), ['sec-ch-ua-model']);
    // Vary: every header the detection reads, after what the application set.
    const read = ['user-agent', ...detector().hintHeaders];
    assert.deepEqual(new Set(detector().headerNames), new Set(read));
    const varies = (value) => {
      const names = list(value);
      assert.equal(names[0], 'accept-encoding', value);
      assert.deepEqual(new Set(names.slice(1)), new Set(read), value);
      assert.equal(names.length, read.length + 1, `each name once: ${value}`);
    };
    varies(r.headers.get('vary'));

    // The hints arrive: nothing more to ask; the response varies on the same headers.
    r = await fetch(`${base}/`, { headers: { 'User-Agent': ANDROID, ...HINTS } });
    body = await r.json();
    assert.equal(r.headers.get('accept-ch'), null);
    assert.equal(r.headers.get('critical-ch'), null);
    varies(r.headers.get('vary'));
    assert.equal(body.device.HardwareModel, detector().detect({ 'user-agent': ANDROID, ...HINTS }).HardwareModel);

    // Safari and crawlers send no hints and are asked for none: the response still varies
    // on the User-Agent, or a shared cache would give one device's page to another.
    for (const ua of [IPAD, 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)']) {
      r = await fetch(`${base}/`, { headers: { 'User-Agent': ua } });
      assert.equal(r.headers.get('accept-ch'), null, ua);
      varies(r.headers.get('vary'));
    }

    // A name the application's Vary already holds, in any letter case, is not repeated.
    r = await fetch(`${base}/dup`, { headers: { 'User-Agent': ANDROID, 'sec-ch-ua-mobile': '?1' } });
    const vary = list(r.headers.get('vary'));
    assert.deepEqual(vary, [...new Set(vary)]);
    assert.ok(r.headers.get('vary').startsWith('Accept-Encoding, Sec-CH-UA-Model, '), r.headers.get('vary'));
    assert.deepEqual(new Set(vary), new Set(['accept-encoding', ...read]));

    r = await fetch(`${base}/star`, { headers: { 'User-Agent': ANDROID } });
    assert.equal(r.headers.get('vary'), '*');
  });
});

test('options: property name, Accept-CH and Vary off, criticalCH true, and refused options', { skip }, async () => {
  const { middleware } = require('../../index.js');
  const quiet = middleware({ detector: detector(), property: 'client', acceptCH: false, vary: false });
  const critical = middleware({ detector: detector(), criticalCH: true });
  await withServer((req, res) => {
    const mw = req.url === '/quiet' ? quiet : critical;
    const device = mw(req, res); // no next: a plain handler gets the result back
    res.end(JSON.stringify({ same: device === (req.client || req.device), type: (req.client || req.device).DeviceType }));
  }, async (base) => {
    let r = await fetch(`${base}/quiet`, { headers: { 'User-Agent': ANDROID } });
    assert.deepEqual(await r.json(), { same: true, type: 'SmartPhone' });
    assert.equal(r.headers.get('accept-ch'), null);
    assert.equal(r.headers.get('vary'), null);
    r = await fetch(`${base}/critical`, { headers: { 'User-Agent': ANDROID } });
    assert.equal(r.headers.get('critical-ch'), r.headers.get('accept-ch'));
    assert.ok(r.headers.get('accept-ch'));
  });

  assert.throws(() => middleware({ detector: detector(), criticalCH: 'yes' }), /criticalCH/);
  assert.throws(() => middleware({ detector: detector(), property: '' }), /property/);
  assert.throws(() => middleware({ detector: {} }), /must be a DeviceDetector/);
  // Options that are not the middleware's go to the DeviceDetector, which names the unknown.
  assert.throws(() => middleware({ preset: 'NoSuchPreset' }), /NoSuchPreset/);
  assert.throws(() => middleware({ cacheSize: 3 }), /cacheSize/);
  // With a detector given, the detector's options would be dropped: each is refused by name.
  for (const [extra, message] of [
    [{ dataFile: 'other.hash' }, /option "dataFile" is the DeviceDetector's and has no effect with a given detector/],
    [{ watch: true }, /option "watch" is the DeviceDetector's/],
    [{ presett: 'x' }, /unknown option "presett"/],
  ]) {
    assert.throws(() => middleware({ detector: detector(), ...extra }), message);
  }
  assert.doesNotThrow(() => middleware({ detector: detector(), dataFile: undefined }), 'an option left undefined is absent');
  // Preset names are matched without regard to case, as property names are.
  const own = middleware({ preset: 'lowMEMORY', properties: ['devicetype'] });
  assert.equal(own.detector.preset, 'LowMemory');
  assert.deepEqual(own.detector.properties.filter((p) => !p.endsWith('Accept-CH')), ['DeviceType']);
});

test('Express: the middleware in an app, and a failed detection reaching the error handler', { skip }, async () => {
  const express = require('express');
  const { middleware } = require('../../index.js');
  const app = express();
  app.use('/broken', middleware({ detector: { detect() { throw new Error('detection failed here'); }, acceptCH: () => '' } }));
  app.use(middleware({ detector: detector() }));
  app.get('/', (req, res) => res.json(req.device));
  app.get('/broken', (req, res) => res.send('not reached'));
  // eslint-disable-next-line no-unused-vars
  app.use((err, req, res, next) => res.status(500).send(`error: ${err.message}`));
  await withServer(app, async (base) => {
    let r = await fetch(`${base}/?a=b`, { headers: { 'User-Agent': ANDROID, Cookie: 'x=1' } });
    const device = await r.json();
    assert.equal(device.PlatformName, 'Android');
    assert.equal(device.deviceId, detector().detect({ 'user-agent': ANDROID }).deviceId);
    assert.ok(list(r.headers.get('accept-ch')).includes('sec-ch-ua-model'));
    r = await fetch(`${base}/broken`, { headers: { 'User-Agent': ANDROID } });
    assert.equal(r.status, 500);
    assert.equal(await r.text(), 'error: detection failed here');
  });
});

test('Fastify: the plugin decorates requests and replies of the registering scope and its children', { skip }, async () => {
  const Fastify = require('fastify');
  const { fastifyPlugin } = require('../../index.js');
  const app = Fastify();
  await app.register(fastifyPlugin, { detector: detector(), criticalCH: ['sec-ch-ua-model'] });
  app.get('/', async (request) => ({ type: request.device.DeviceType, platform: request.device.PlatformName }));
  await app.register(async (child) => {
    child.get('/child', async (request) => ({ crawler: request.device.IsCrawler }));
  });
  // The result is Fastify's request's: the IncomingMessage beneath stays as Node made it.
  app.get('/raw', async (request) => ({ onRequest: request.device !== null, onRaw: Object.hasOwn(request.raw, 'device') }));
  try {
    let r = await app.inject({ method: 'GET', url: '/', headers: { 'user-agent': ANDROID } });
    assert.equal(r.statusCode, 200);
    assert.deepEqual(r.json(), { type: 'SmartPhone', platform: 'Android' });
    assert.ok(list(r.headers['accept-ch']).includes('sec-ch-ua-full-version-list'));
    assert.deepEqual(list(r.headers['critical-ch']), ['sec-ch-ua-model']);
    assert.ok(list(r.headers.vary).includes('sec-ch-ua-model'));
    r = await app.inject({ method: 'GET', url: '/child', headers: { 'user-agent': 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)' } });
    assert.deepEqual(r.json(), { crawler: true });
    r = await app.inject({ method: 'GET', url: '/raw?x=1', headers: { 'user-agent': ANDROID } });
    assert.deepEqual(r.json(), { onRequest: true, onRaw: false });
  } finally {
    await app.close();
  }

  // Without a detector the plugin makes one from the options Fastify does not read itself.
  const own = Fastify();
  await own.register(fastifyPlugin, { properties: ['DeviceType'], logLevel: 'warn', prefix: '/p' });
  own.get('/', async (request) => request.device);
  try {
    const r = await own.inject({ method: 'GET', url: '/', headers: { 'user-agent': ANDROID } });
    assert.equal(r.json().DeviceType, 'SmartPhone');
    assert.equal('BrowserName' in r.json(), false, 'the detector computes the properties named');
  } finally {
    await own.close();
  }

  for (const options of [{ criticalCH: 7 }, { detector: detector(), watch: true }]) {
    const bad = Fastify();
    await assert.rejects(bad.register(fastifyPlugin, options).ready(), /criticalCH|"watch"/);
    await bad.close();
  }
});

test('Accept-CH per request: the plans kept for each combination of hints and answers match acceptCH', { skip }, () => {
  const { middleware } = require('../../index.js');
  const d = detector();
  // A detector of another make: the hints a request carried come from its headers.
  const foreign = { detect: (r) => d.detect(r), acceptCH: (r) => d.acceptCH(r), hintHeaders: d.hintHeaders, headerNames: d.headerNames };
  const some = { 'sec-ch-ua-mobile': '?1', 'sec-ch-ua-platform': '"Android"' };
  const requests = [
    { 'user-agent': ANDROID }, { 'user-agent': ANDROID, ...some }, { 'user-agent': ANDROID, ...HINTS },
    { 'user-agent': ANDROID, 'sec-ch-ua-model': '"SM-S938B"' }, { 'user-agent': IPAD }, { 'user-agent': IPAD, ...some },
  ];
  const response = () => ({ headers: {}, getHeader(n) { return this.headers[n.toLowerCase()]; }, setHeader(n, v) { this.headers[n.toLowerCase()] = v; } });
  for (const mw of [middleware({ detector: d }), middleware({ detector: foreign })]) {
    // Twice over, the second time in the other order, so that kept plans answer.
    for (const order of [requests, [...requests].reverse()]) {
      for (const headers of order) {
        const res = response();
        mw({ method: 'GET', url: '/', headers }, res);
        const want = list(d.acceptCH(d.detect(headers)));
        assert.deepEqual(list(res.headers['accept-ch']), want, JSON.stringify(headers));
      }
    }
  }
});
