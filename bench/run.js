#!/usr/bin/env node
'use strict';
// `npm run bench`: the comparison benchmark, over two mixes of real User-Agents in this
// one process: the traffic-shaped set of bench/user-agents.js (10,000 requests, repeats
// included) and the long tail of bench/long-tail.js (every distinct validation
// User-Agent once, in a fixed shuffled order). Per mix: DeviceDetector.detect (a headers
// object per request, the ten main properties read from the result), the object interface
// (one evidence map reused, process, then the same ten properties through
// getValueAsString), ua-parser-js 1.x getResult(), bowser and device-detector-js; then the
// C++ core (build/default/uas_bench, on the same CPUs, right after). Prints detections and
// bytes per second, the latency of one DeviceDetector.detect (median, p99, maximum over
// the requests, each its fastest of three) and the ratios to ua-parser-js.
// Options: --seconds N (time per library and mix, default 2), --preset Name (default
// MaxPerformance), --data file, --quick (DeviceDetector, the object interface and
// ua-parser-js only), --mix bench|long-tail (one mix only; without it each mix runs in a
// process of its own), --no-core.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { benchUserAgents, writeBenchUserAgents } = require('./user-agents');
const { longTailUserAgents, writeLongTailUserAgents } = require('./long-tail');
const { latencies, at } = require('./latency');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };
const seconds = Number(opt('--seconds', '2'));
const preset = opt('--preset', 'MaxPerformance');
const onlyMix = opt('--mix', null);
const quick = args.includes('--quick');

// The ten main properties.
const READ = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName'];

function timeIt(name, uas, fn, warm = 2000) {
  let sink = 0;
  for (let i = 0; i < Math.min(warm, uas.length); i++) sink += fn(uas[i]) ? 1 : 0;
  let n = 0;
  const started = process.hrtime.bigint();
  const limit = BigInt(Math.round(seconds * 1e9));
  let elapsed = 0n;
  do {
    for (const ua of uas) {
      sink += fn(ua) ? 1 : 0;
      n++;
      // A slow library stops within the time, not at the end of a long list.
      if ((n & 63) === 0 && process.hrtime.bigint() - started >= limit) break;
    }
    elapsed = process.hrtime.bigint() - started;
  } while (elapsed < limit);
  const perSecond = n / (Number(elapsed) / 1e9);
  return { name, perSecond, n, sink };
}


// The C++ core over the same lists (uas_bench's CoreMaxPerformance): Map(mix -> {perSecond, p50, p99, max}).
function coreFigures(file, mixes) {
  const exe = path.join(__dirname, '..', 'build', 'default', 'uas_bench');
  if (!fs.existsSync(exe)) return null;
  writeBenchUserAgents();
  writeLongTailUserAgents();
  const args = mixes.length === 1 ? [`--benchmark_filter=CoreMaxPerformance/longTail:${mixes[0] === 'long-tail' ? 1 : 0}/`]
    : ['--benchmark_filter=CoreMaxPerformance'];
  const out = execFileSync(exe, [...args, '--benchmark_format=json'], {
    cwd: path.join(__dirname, '..'), env: { ...process.env, QVX_BENCH_DATA: path.resolve(file) }, maxBuffer: 1 << 24,
  });
  const figures = new Map();
  for (const b of JSON.parse(out).benchmarks) {
    if (b.aggregate_name !== 'median') continue;
    const mix = /longTail:1/.test(b.name) ? 'long-tail' : 'bench';
    figures.set(mix, { perSecond: b['detections/s'], p50: b.p50_us, p99: b.p99_us, max: b.max_us });
  }
  return figures;
}

function main() {
  // Each mix in a process of its own: a JavaScript parser measured after other parsers
  // have run on other requests is measured with their compiled code beside its own
  // (ua-parser-js ran at a third of its speed on the long tail after bowser and
  // device-detector-js had run on the bench set).
  if (!onlyMix) {
    for (const key of ['bench', 'long-tail']) {
      execFileSync(process.execPath, [__filename, ...args, '--mix', key], { stdio: 'inherit' });
    }
    return;
  }
  const { buildDefaultData } = require('../tools/build-default-data');
  const file = opt('--data', null) || buildDefaultData({ ifMissing: true });
  const { openEngine } = require('../tools/lib/engine');
  const { engine, mod } = openEngine(path.resolve(file), { preset, properties: READ });
  const { DeviceDetector } = require('..');
  const detector = new DeviceDetector({ dataFile: path.resolve(file), preset, properties: READ });
  // One evidence map reused for every request, as a server's request loop would.
  const evidence = new mod.EvidenceDeviceDetectionSwig();
  const UAParser = require('ua-parser-js');
  const detect = (ua) => {
    const r = detector.detect({ 'user-agent': ua });
    // The ten properties read by name, as application code reads them.
    const read = [r.DeviceType, r.IsMobile, r.HardwareVendor, r.HardwareModel, r.PlatformName, r.PlatformVersion,
      r.BrowserName, r.BrowserVersion, r.IsCrawler, r.CrawlerName];
    return read[6] !== null;
  };
  const mixes = [['bench', 'bench set (bench/user-agents.js)', benchUserAgents()],
    ['long-tail', 'long tail (bench/long-tail.js, distinct)', longTailUserAgents()]]
    .filter(([key, , uas]) => (!onlyMix || onlyMix === key) && uas.length);
  const cpu = os.cpus()[0];
  process.stdout.write(`${seconds} s per library and mix, ${preset}, Node ${process.version}, ${cpu ? cpu.model : 'unknown CPU'} x${os.cpus().length}, load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}\n`);
  const results = [];
  for (const [key, title, uas] of mixes) {
    const bytes = uas.reduce((n, ua) => n + Buffer.byteLength(ua), 0) / uas.length;
    const runs = [
      timeIt(`DeviceDetector.detect${detector.direct ? '' : ' (object interface)'}`, uas, detect),
      timeIt('object interface', uas, (ua) => {
        evidence.set('header.user-agent', ua);
        const r = engine.process(evidence);
        let n = 0;
        for (const p of READ) {
          const v = r.getValueAsString(p);
          if (v.hasValue() && v.getValue() !== undefined) n++;
        }
        return n > 0;
      }),
      timeIt('ua-parser-js 1.0.41', uas, (ua) => new UAParser(ua).getResult().browser.name),
    ];
    if (!quick) {
      const Bowser = require('bowser');
      const DeviceDetectorJs = require('device-detector-js');
      const dd = new DeviceDetectorJs();
      runs.push(timeIt('bowser 2.15.1', uas, (ua) => Bowser.parse(ua).browser.name));
      runs.push(timeIt('device-detector-js 3.0.3', uas, (ua) => dd.parse(ua).client, 50));
    }
    const lat = latencies(uas, detect);
    results.push({ key, title, uas, bytes, runs, lat });
  }
  const core = args.includes('--no-core') ? null : coreFigures(file, results.map((r) => r.key));
  const fmt = (x) => Math.round(x).toLocaleString('en-US');
  for (const { key, title, uas, bytes, runs, lat } of results) {
    const uap = runs.find((r) => r.name.startsWith('ua-parser-js'));
    process.stdout.write(`\n${title}: ${uas.length} requests, ${new Set(uas).size} distinct, ${bytes.toFixed(1)} bytes on average\n\n`);
    process.stdout.write(`${'library'.padEnd(36)} ${'detections/s'.padStart(14)} ${'MB/s'.padStart(8)}  ratio to ua-parser-js\n`);
    const c = core && core.get(key);
    const rows = [...runs.map((r) => [r.name, r.perSecond])];
    if (c) rows.push(['C++ core (uas_bench, 4 values)', c.perSecond]);
    for (const [name, perSecond] of rows) {
      process.stdout.write(`${name.padEnd(36)} ${fmt(perSecond).padStart(14)} ${(perSecond * bytes / 1e6).toFixed(1).padStart(8)}  ${(perSecond / uap.perSecond).toFixed(1)}x\n`);
    }
    process.stdout.write(`\nDeviceDetector.detect latency: median ${at(lat, 0.5).toFixed(2)} µs, p99 ${at(lat, 0.99).toFixed(2)} µs, max ${lat[lat.length - 1].toFixed(2)} µs\n`);
    if (c) process.stdout.write(`C++ core latency: median ${c.p50.toFixed(2)} µs, p99 ${c.p99.toFixed(2)} µs, max ${c.max.toFixed(2)} µs\n`);
    const x = runs[0].perSecond / uap.perSecond;
    process.stdout.write(`target: DeviceDetector.detect at least 10x ua-parser-js: ${x.toFixed(1)}x, ${x >= 10 ? 'reached' : 'not reached'}\n`);
    if (c && key === 'long-tail') {
      const y = c.perSecond / uap.perSecond;
      process.stdout.write(`target: the core at least 20x ua-parser-js, p99 at most 10 µs: ${y.toFixed(1)}x, p99 ${c.p99.toFixed(2)} µs, ${y >= 20 && c.p99 <= 10 ? 'reached' : 'not reached'}\n`);
    }
  }
}

main();
