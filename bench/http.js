#!/usr/bin/env node
'use strict';
// HTTP load on loopback with autocannon: requests per second of a plain node:http server
// with and without the detection middleware (and with detect() alone, without the
// middleware's response headers), then the middleware's server while its data
// file is replaced (rename onto it) a number of times, watched by the detector.
//   node bench/http.js [--seconds 2] [--connections 10] [--rounds 9] [--replacements 100]
//                      [--max-requests 2000000] [--pin serverCpu,loadCpu[,loadCpu...]]
//                      [--workers n] [--json] [--mix corpus|long-tail] [--no-reload] [--before dir]
//                      [--browser-headers]
//   node bench/http.js --loop [--mix corpus|long-tail] [--before dir] [--browser-headers]
// --browser-headers adds to every request the headers a browser sends beside the
// User-Agent and the hints (Accept, Accept-Language, Sec-Fetch-...), which the data does
// not read. --loop times the handlers alone instead, in this process without a network: node:http's
// own IncomingMessage (headers built, as Node builds them before a handler runs) and a
// new ServerResponse per request, so that the middleware's header work is Node's own.
// --before adds a detect and a middleware server on the library and data file of another
// checkout (a build before a change), loaded in the same rounds. --mix long-tail sends 200 distinct long-tail User-Agents (bench/long-tail.js) instead
// of the corpus requests; --no-reload leaves out the run that replaces the data file.
// The server runs in a child process, alone on its CPU with --pin (taskset); autocannon
// runs in --workers worker threads (default: one per load CPU) on the other CPUs named, so
// that the server and not the load generator is the limit. Each server reports the CPU time
// it used (process.cpuUsage) over each load: its CPU time per second of the load shows
// whether it was the limit (about 1.0), and its CPU time per request what a request costs;
// its user time per request is that cost without the kernel's network work, whose share
// also moves with how often the load generator's threads sleep and must be woken.
// The servers are loaded in turn, each round starting one server further on.
// Every run is bounded in time (--seconds, the reload run by the replacements) and in
// requests (--max-requests). In the reload run the server checks every detection against
// the one it made before the load for the same request and answers 500 on a difference,
// so a response from a half-loaded data set counts as a failed request; it also samples
// its resident set.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { spawn, spawnSync } = require('node:child_process');

const CHECKED = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName'];

// --- the server (child process) ---------------------------------------------------------
function serve(mode, dataFile, requests, tree) {
  const { DeviceDetector } = require(path.join(tree, 'lib', 'device-detector'));
  const { middleware } = require(path.join(tree, 'lib', 'middleware'));
  let detector = null;
  let mw = null;
  const stats = { reloads: 0, reloadErrors: [], mismatches: 0, rss: [] };
  const expected = new Map();
  if (mode !== 'plain') {
    detector = new DeviceDetector({ dataFile, properties: CHECKED, watch: mode === 'reload' ? { debounce: 20 } : false });
    detector.on('reload', () => { stats.reloads++; });
    detector.on('error', (e) => { stats.reloadErrors.push(e.message); });
    mw = middleware({ detector });
    for (const r of requests) {
      const d = detector.detect(r.headers);
      expected.set(r.headers['user-agent'], JSON.stringify(CHECKED.map((p) => d[p])) + d.deviceId);
    }
  }
  const body = '{"ok":true}';
  const server = http.createServer((req, res) => {
    if (req.url === '/stats') { res.end(JSON.stringify({ ...stats, rssNow: process.memoryUsage.rss() })); return; }
    if (mode === 'plain' || mode === 'detect') {
      // detect: the detection alone, without the middleware's response headers.
      const type = mode === 'detect' ? detector.detect(req).DeviceType : null;
      res.setHeader('Content-Type', 'application/json');
      res.end(type === null ? body : `{"ok":true,"type":${JSON.stringify(type)}}`);
      return;
    }
    mw(req, res, () => {
      const d = req.device;
      if (mode === 'reload') {
        const want = expected.get(req.headers['user-agent']);
        if (want !== JSON.stringify(CHECKED.map((p) => d[p])) + d.deviceId) {
          stats.mismatches++;
          res.statusCode = 500;
          res.end('a detection differs from the one made before the load');
          return;
        }
      }
      res.setHeader('Content-Type', 'application/json');
      res.end(`{"ok":true,"type":${JSON.stringify(d.DeviceType)}}`);
    });
  });
  const sampler = setInterval(() => stats.rss.push(process.memoryUsage.rss()), 250);
  sampler.unref();
  server.keepAliveTimeout = 30000;
  server.listen(0, '127.0.0.1', () => process.send({ port: server.address().port }));
  process.on('message', (m) => {
    if (m === 'cpu') {
      const { user, system } = process.cpuUsage();
      process.send({ cpu: user + system, user, at: Number(process.hrtime.bigint() / 1000n) });
      return;
    }
    if (m === 'stop') { server.close(); server.closeAllConnections(); if (detector) detector.close(); process.exit(0); }
  });
}

// --- the load generator -----------------------------------------------------------------
function parseArgs(argv) {
  const a = { seconds: 2, connections: 10, rounds: 9, replacements: 100, maxRequests: 2000000, json: false, pin: null, workers: 0,
    mix: 'corpus', reload: true, before: null, loop: false, browserHeaders: false };
  for (let i = 0; i < argv.length; i++) {
    const x = argv[i];
    const num = () => { const n = Number(argv[++i]); if (!Number.isFinite(n) || n <= 0) throw new Error(`${x} takes a positive number`); return n; };
    if (x === '--seconds') a.seconds = num();
    else if (x === '--connections') a.connections = Math.round(num());
    else if (x === '--rounds') a.rounds = Math.round(num());
    else if (x === '--replacements') a.replacements = Math.round(num());
    else if (x === '--max-requests') a.maxRequests = Math.round(num());
    else if (x === '--workers') a.workers = Math.round(num());
    else if (x === '--json') a.json = true;
    else if (x === '--no-reload') a.reload = false;
    else if (x === '--loop') a.loop = true;
    else if (x === '--browser-headers') a.browserHeaders = true;
    else if (x === '--before') a.before = path.resolve(String(argv[++i] || ''));
    else if (x === '--mix') {
      a.mix = argv[++i];
      if (a.mix !== 'corpus' && a.mix !== 'long-tail') throw new Error('--mix takes corpus or long-tail');
    }
    else if (x === '--pin') {
      const cpus = String(argv[++i] || '').split(',');
      if (cpus.length < 2 || !cpus.every((c) => /^\d+$/.test(c))) throw new Error('--pin takes CPU numbers: server,load[,load...]');
      if (new Set(cpus).size !== cpus.length) throw new Error('--pin: the server needs a CPU of its own');
      a.pin = { server: cpus[0], load: cpus.slice(1) };
    }
    else throw new Error(`unknown option ${x}`);
  }
  if (!a.workers) a.workers = a.pin ? a.pin.load.length : 2;
  return a;
}

// Real requests: distinct User-Agents of the benchmark corpus, some with client hints.
function sampleRequests(n = 200) {
  const { loadCorpus } = require('../tools/corpus');
  const seen = new Set();
  const out = [];
  for (const e of loadCorpus()) {
    if (seen.has(e.userAgent) || !/^[\x20-\x7e]+$/.test(e.userAgent)) continue;
    seen.add(e.userAgent);
    const headers = {};
    for (const [k, v] of Object.entries(e.headers || { 'User-Agent': e.userAgent })) headers[k.toLowerCase()] = String(v);
    out.push({ method: 'GET', path: '/', headers });
    if (out.length >= n) break;
  }
  return out;
}

// The first n long-tail User-Agents that are plain printable text, alone.
function longTailRequests(n = 200) {
  const { longTailUserAgents } = require('./long-tail');
  return longTailUserAgents().filter((ua) => /^[\x20-\x7e]+$/.test(ua)).slice(0, n)
    .map((ua) => ({ method: 'GET', path: '/', headers: { 'user-agent': ua } }));
}

const HERE = path.join(__dirname, '..');

function startServer(mode, dataFile, requests, a, tree = HERE) {
  const node = [process.execPath, __filename, '--serve', mode, dataFile, tree];
  const [cmd, ...args] = a.pin ? ['taskset', '-c', a.pin.server, ...node] : node;
  const child = spawn(cmd, args, { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
  child.send({ requests });
  return new Promise((resolve, reject) => {
    child.once('message', (m) => resolve({ child, port: m.port }));
    child.once('exit', (code) => reject(new Error(`the ${mode} server exited with ${code}`)));
  });
}

// The server's CPU time used so far and its clock, both in microseconds.
function cpuOf(child) {
  return new Promise((resolve) => {
    const on = (m) => {
      if (m && typeof m.cpu === 'number') { child.off('message', on); resolve(m); }
    };
    child.on('message', on);
    child.send('cpu');
  });
}

// One load of a server, with the CPU time the server used over it.
async function measuredLoad(s, requests, seconds, a) {
  const before = await cpuOf(s.child);
  const r = await load(s.port, requests, seconds, a);
  const after = await cpuOf(s.child);
  const cpu = after.cpu - before.cpu;
  const user = after.user - before.user;
  return {
    rps: r.requests.average, total: r.requests.total, failed: r.errors + r.timeouts + r.non2xx, latencyP99: r.latency.p99,
    // Over the seconds of the load itself (the workers start and stop around it).
    cpuPerSecond: cpu / (r.duration > 0 ? r.duration * 1e6 : after.at - before.at), cpuPerRequest: r.requests.total ? cpu / r.requests.total : Infinity,
    // The process's own code (JavaScript, the addon, Node) apart from the kernel's
    // network work, which also moves with how often the load generator must be woken.
    userPerRequest: r.requests.total ? user / r.requests.total : Infinity,
  };
}

function stopServer(child) {
  return new Promise((resolve) => { child.once('exit', resolve); child.send('stop'); });
}

function getStats(port) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/stats', agent: false }, (res) => {
      let s = '';
      res.on('data', (d) => { s += d; });
      res.on('end', () => resolve(JSON.parse(s)));
    }).on('error', reject);
  });
}

function load(port, requests, seconds, a) {
  const autocannon = require('autocannon');
  // Each worker gets its share of the connections, and the cap on requests applies to each.
  return autocannon({
    url: `http://127.0.0.1:${port}`, connections: a.connections, duration: seconds,
    maxOverallRequests: Math.max(1, Math.floor(a.maxRequests / a.workers)), requests, timeout: 10, workers: a.workers,
  });
}

// The servers (`plans`: {name, mode, dataFile, tree}) run side by side and the load goes to
// each in turn for `seconds`, round after round, so that each round's neighbours on a
// shared machine weigh on all alike; the cost is taken round by round against that
// round's plain server.
async function measureAll(plans, requests, a) {
  const servers = [];
  const modes = plans.map((p) => p.name);
  try {
    for (const p of plans) servers.push({ name: p.name, ...(await startServer(p.mode, p.dataFile, requests, a, p.tree)) });
    for (const s of servers) await load(s.port, requests, 1, a); // warm-up
    const rounds = [];
    for (let i = 0; i < a.rounds; i++) {
      const round = {};
      // Each round starts one server further on, so that no server always follows the
      // same one (the load generator's and the caches' state carry over).
      for (let k = 0; k < servers.length; k++) {
        const s = servers[(i + k) % servers.length];
        round[s.name] = await measuredLoad(s, requests, a.seconds, a);
      }
      rounds.push(round);
      process.stderr.write(`http: round ${i + 1}: ${modes.map((m) => `${m} ${Math.round(round[m].rps)}/s ` +
        `${round[m].cpuPerRequest.toFixed(1)} us cpu ${round[m].cpuPerSecond.toFixed(2)}`).join(', ')}\n`);
    }
    return rounds;
  } finally {
    for (const s of servers) await stopServer(s.child);
  }
}

async function reloadRun(dataFile, requests, a) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qvx-http-'));
  const live = path.join(dir, 'live.hash');
  fs.copyFileSync(dataFile, live);
  const image = fs.readFileSync(dataFile);
  const { child, port } = await startServer('reload', live, requests, a);
  try {
    await load(port, requests, 2, a);
    const before = await getStats(port);
    const interval = 120;
    const seconds = Math.ceil((a.replacements * interval) / 1000) + 2;
    const running = load(port, requests, seconds, a);
    let replaced = 0;
    await new Promise((resolve) => {
      const timer = setInterval(() => {
        // A new file written beside the live one and renamed onto it, as a deployment does.
        const next = path.join(dir, `next-${replaced}.hash`);
        fs.writeFileSync(next, image);
        fs.renameSync(next, live);
        if (++replaced >= a.replacements) { clearInterval(timer); resolve(); }
      }, interval);
    });
    const r = await running;
    await new Promise((res) => setTimeout(res, 300));
    const after = await getStats(port);
    const rssDuring = after.rss.slice(before.rss.length);
    return {
      mode: 'reload', rps: r.requests.average, total: r.requests.total, failed: r.errors + r.timeouts + r.non2xx,
      latencyP99: r.latency.p99, replaced, reloads: after.reloads - before.reloads, reloadErrors: after.reloadErrors,
      mismatches: after.mismatches, rssStartMiB: before.rssNow / 2 ** 20, rssMaxMiB: Math.max(...rssDuring) / 2 ** 20,
      rssEndMiB: after.rssNow / 2 ** 20,
      // The resident set at each quarter of the run: flat, or growing with the reloads.
      rssQuartersMiB: [1, 2, 3, 4].map((q) => rssDuring[Math.min(rssDuring.length - 1, Math.floor((q * rssDuring.length) / 4))] / 2 ** 20),
    };
  } finally {
    await stopServer(child);
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// What a browser's navigation sends beside the User-Agent and the client hints.
const BROWSER_HEADERS = {
  accept: 'text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8',
  'accept-encoding': 'gzip, deflate, br, zstd', 'accept-language': 'en-GB,en;q=0.9', 'upgrade-insecure-requests': '1',
  'sec-fetch-dest': 'document', 'sec-fetch-mode': 'navigate', 'sec-fetch-site': 'none', 'sec-fetch-user': '?1', priority: 'u=0, i',
};

function requestsOf(a) {
  const requests = a.mix === 'long-tail' ? longTailRequests() : sampleRequests();
  if (a.browserHeaders) for (const r of requests) Object.assign(r.headers, BROWSER_HEADERS);
  return requests;
}

// The handlers' cost per request without the network: a fresh ServerResponse alone, with
// detect(), and with the middleware, of each tree in turn for five rounds; medians in
// microseconds.
function loopRun(requests, a) {
  const messages = requests.map((r) => {
    const m = new http.IncomingMessage(null);
    const raw = ['Host', '127.0.0.1'];
    for (const [k, v] of Object.entries(r.headers)) raw.push(k, v);
    m._addHeaderLines(raw, raw.length);
    Object.assign(m, { url: r.path, method: r.method, httpVersionMajor: 1, httpVersionMinor: 1 });
    void m.headers; // built, as a server builds it
    return m;
  });
  // Every tree's handlers in each round, so that the machine's drift weighs on all alike.
  const handlers = {};
  for (const [label, tree] of [['', path.join(__dirname, '..')], ...(a.before ? [['Before', a.before]] : [])]) {
    const { DeviceDetector } = require(path.join(tree, 'lib', 'device-detector'));
    const { middleware } = require(path.join(tree, 'lib', 'middleware'));
    const dataFile = path.join(tree, 'data', 'default.hash');
    const detector = new DeviceDetector({ dataFile, properties: CHECKED });
    const mw = middleware({ detector });
    handlers[`response${label}`] = (m) => new http.ServerResponse(m);
    handlers[`detect${label}`] = (m) => { const res = new http.ServerResponse(m); m.device = detector.detect(m); return res; };
    handlers[`middleware${label}`] = (m) => { const res = new http.ServerResponse(m); mw(m, res); return res; };
  }
  const times = {};
  for (let round = 0; round < 5; round++) {
    for (const [name, fn] of Object.entries(handlers)) {
      const started = process.hrtime.bigint();
      let n = 0;
      while (n < 200000) { for (const m of messages) fn(m); n += messages.length; }
      (times[name] ||= []).push(Number(process.hrtime.bigint() - started) / 1e3 / n);
    }
  }
  const out = {};
  for (const [name, t] of Object.entries(times)) out[name] = t.sort((p, q) => p - q)[2];
  return out;
}

async function main(argv) {
  const a = parseArgs(argv);
  if (a.loop) {
    const requests = requestsOf(a);
    const us = loopRun(requests, a);
    if (a.json) process.stdout.write(`${JSON.stringify({ date: new Date().toISOString(), mix: a.mix, us })}\n`);
    else for (const [k, v] of Object.entries(us)) process.stdout.write(`${k.padEnd(18)}${v.toFixed(3)} us a request\n`);
    return 0;
  }
  // The load generator on its own CPU too (the server's is set when it starts).
  // (Worker threads inherit the process's affinity.)
  if (a.pin) spawnSync('taskset', ['-a', '-p', '-c', a.pin.load.join(','), String(process.pid)], { stdio: 'ignore' });
  const dataFile = require('../tools/build-default-data').buildDefaultData({ ifMissing: true });
  const requests = requestsOf(a);
  if (!requests.length) throw new Error('no requests: the long-tail mix needs the validation files');
  const plans = ['plain', 'detect', 'middleware'].map((mode) => ({ name: mode, mode, dataFile, tree: HERE }));
  if (a.before) {
    // The other checkout's own data file, read only.
    const before = path.join(a.before, 'data', 'default.hash');
    if (!fs.existsSync(before)) throw new Error(`--before: ${before} does not exist`);
    for (const mode of ['detect', 'middleware']) plans.push({ name: `${mode}Before`, mode, dataFile: before, tree: a.before });
  }
  const modes = plans.map((p) => p.name);
  const rounds = await measureAll(plans, requests, a);
  const median = (v) => {
    const x = [...v].sort((p, q) => p - q);
    return x.length % 2 ? x[(x.length - 1) / 2] : (x[x.length / 2 - 1] + x[x.length / 2]) / 2;
  };
  const rps = (mode) => median(rounds.map((r) => r[mode].rps));
  const cost = (mode) => median(rounds.map((r) => 1 - r[mode].rps / r.plain.rps));
  const cpuPerRequest = (mode) => median(rounds.map((r) => r[mode].cpuPerRequest));
  const cpuPerSecond = (mode) => median(rounds.map((r) => r[mode].cpuPerSecond));
  const userPerRequest = (mode) => median(rounds.map((r) => r[mode].userPerRequest));
  // What the detection adds to the CPU time of a request, against the plain server's.
  const cpuCost = (mode) => median(rounds.map((r) => 1 - r.plain.cpuPerRequest / r[mode].cpuPerRequest));
  const failed = rounds.reduce((n, r) => n + modes.reduce((m, k) => m + r[k].failed, 0), 0);
  const reload = a.reload ? await reloadRun(dataFile, requests, a) : null;
  const summary = {
    date: new Date().toISOString(), node: process.version, cpus: os.cpus().length, cpu: os.cpus()[0].model, load: os.loadavg(),
    before: a.before, browserHeaders: a.browserHeaders, connections: a.connections, seconds: a.seconds, rounds: a.rounds, pin: a.pin, workers: a.workers, mix: a.mix,
    plain: rps('plain'), detect: rps('detect'), middleware: rps('middleware'),
    detectCost: cost('detect'), middlewareCost: cost('middleware'),
    rps: Object.fromEntries(modes.map((m) => [m, rps(m)])),
    cost: Object.fromEntries(modes.slice(1).map((m) => [m, cost(m)])),
    cpuPerRequest: Object.fromEntries(modes.map((m) => [m, cpuPerRequest(m)])),
    cpuPerSecond: Object.fromEntries(modes.map((m) => [m, cpuPerSecond(m)])),
    userPerRequest: Object.fromEntries(modes.map((m) => [m, userPerRequest(m)])),
    cpuCost: Object.fromEntries(modes.slice(1).map((m) => [m, cpuCost(m)])),
    failed, reload, perRound: rounds,
  };
  if (a.json) process.stdout.write(`${JSON.stringify(summary)}\n`);
  else {
    const pct = (x) => `${(x * 100).toFixed(1)} %`;
    process.stdout.write(`${a.mix === 'long-tail' ? '200 long-tail User-Agents' : '200 corpus requests'}, load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}\n`);
    process.stdout.write(`medians of ${a.rounds} rounds of ${a.seconds} s, ${a.connections} connections, ` +
      `${a.workers} load workers, ${failed} failed requests\n`);
    const labels = { plain: 'plain node:http', detect: 'detect() alone', middleware: 'with the middleware',
      detectBefore: 'detect(), before', middlewareBefore: 'middleware, before' };
    for (const m of modes) {
      process.stdout.write(`${labels[m].padEnd(20)}${String(Math.round(summary.rps[m])).padStart(7)} requests/s, ` +
        `${summary.cpuPerRequest[m].toFixed(1)} us CPU a request (user ${summary.userPerRequest[m].toFixed(1)}), server CPU ${summary.cpuPerSecond[m].toFixed(2)} s/s` +
        `${m === 'plain' ? '' : `, costs ${pct(summary.cost[m])} (CPU ${pct(summary.cpuCost[m])})`}\n`);
    }
    if (reload) process.stdout.write(`while replacing data   ${Math.round(reload.rps)} requests/s, ${reload.total} requests, ${reload.failed} failed, ` +
      `${reload.mismatches} differing detections, ${reload.replaced} replacements, ${reload.reloads} reloads, ` +
      `resident set ${reload.rssStartMiB.toFixed(1)} MiB at the start, ${reload.rssQuartersMiB.map((m) => m.toFixed(1)).join(' / ')} MiB at each quarter, ` +
      `${reload.rssMaxMiB.toFixed(1)} MiB at most\n`);
  }
  if (!reload) return failed === 0 ? 0 : 1;
  return failed === 0 && reload.failed === 0 && reload.mismatches === 0 && reload.reloadErrors.length === 0 ? 0 : 1;
}

if (process.argv[2] === '--serve') {
  process.once('message', ({ requests }) => serve(process.argv[3], process.argv[4], requests, process.argv[5]));
} else {
  main(process.argv.slice(2)).then((code) => { process.exitCode = code; }, (e) => {
    process.stderr.write(`http: ${e.message}\n`);
    process.exitCode = 1;
  });
}
