#!/usr/bin/env node
'use strict';
// The cost of one DeviceDetector.detect call, narrower than bench/run.js: the detect loop
// of bench/run.js alone (a new `{ 'user-agent': ua }` per request, detect, the ten main
// properties read by name) over one mix, for a number of rounds, with the latency of one
// call. `--root DIR` measures the checkout in DIR (its index.js, build and data), so two
// builds can be compared back to back on the same CPU:
//
//   for r in 1 2 3; do for d in /path/before .; do taskset -c 12 node bench/detect-call.js --root $d; done; done
//
// Options: --mix bench|long-tail (default long-tail), --seconds N per round (default 2),
// --rounds N (default 3; the best round is reported with all of them), --root DIR,
// --passes N (each round is N passes over the requests instead of a time: with
// `perf stat`, two counts of passes give the instructions and cycles of one detection),
// --no-latency.

const path = require('node:path');
const { latencies, at } = require('./latency');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };
const root = path.resolve(opt('--root', path.join(__dirname, '..')));
const mix = opt('--mix', 'long-tail');
const seconds = Number(opt('--seconds', '2'));
const rounds = Number(opt('--rounds', '3'));
const passes = opt('--passes', null) === null ? null : Number(opt('--passes', null));

const READ = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName'];

// The request lists come from this checkout, so both builds run over the same requests.
const uas = mix === 'bench' ? require('./user-agents').benchUserAgents() : require('./long-tail').longTailUserAgents();
if (!uas.length) {
  process.stderr.write(`detect-call: the ${mix} mix has no requests here\n`);
  process.exit(2);
}
const { DeviceDetector } = require(path.join(root, 'index.js'));
const detector = new DeviceDetector({ dataFile: path.join(root, 'data', 'default.hash'), properties: READ });
if (!detector.direct) {
  process.stderr.write('detect-call: the direct addon is not built in that checkout\n');
  process.exit(2);
}

const detect = (ua) => {
  const r = detector.detect({ 'user-agent': ua });
  const read = [r.DeviceType, r.IsMobile, r.HardwareVendor, r.HardwareModel, r.PlatformName, r.PlatformVersion,
    r.BrowserName, r.BrowserVersion, r.IsCrawler, r.CrawlerName];
  return read[6] !== null;
};

function round() {
  let sink = 0;
  let n = 0;
  const limit = BigInt(Math.round(seconds * 1e9));
  const started = process.hrtime.bigint();
  let elapsed = 0n;
  do {
    for (let i = 0; i < uas.length; i++) {
      sink += detect(uas[i]) ? 1 : 0;
      n++;
    }
    elapsed = process.hrtime.bigint() - started;
  } while (passes === null ? elapsed < limit : n < passes * uas.length);
  return { perSecond: n / (Number(elapsed) / 1e9), sink };
}

if (passes !== 0) for (let i = 0; i < Math.min(20000, uas.length); i++) detect(uas[i]);
const figures = [];
for (let r = 0; r < rounds && passes !== 0; r++) figures.push(round().perSecond);
const fmt = (x) => Math.round(x).toLocaleString('en-US');
let line = `${root} ${mix} (${uas.length} requests): best ${fmt(Math.max(...figures))}/s, rounds ${figures.map(fmt).join(' ')}`;
if (!args.includes('--no-latency')) {
  const lat = latencies(uas, detect);
  const q = (p) => at(lat, p).toFixed(2);
  line += `; latency median ${q(0.5)} us, p99 ${q(0.99)} us`;
}
process.stdout.write(`${line}\n`);
