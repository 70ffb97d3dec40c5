#!/usr/bin/env node
'use strict';
// Memory over a million detections through DeviceDetector.detect, run with --expose-gc:
//   node --expose-gc bench/detect-memory.js [--count 1000000] [--preset Name] [--data file]
// The requests are the benchmark's 10,000 real User-Agents in turn, each as a new headers
// object, every tenth with client hints and a cookie. Prints the used JavaScript heap after
// a full collection at 10,000 and at the end, and the resident set at 100,000 and at the
// end, against the targets: heap within 1 MiB, resident set within 5 %. The resident set
// includes V8's young generation, which grows in steps up to its maximum
// (--max-semi-space-size) as detections go on; fixing its size (--min-semi-space-size
// equal to the maximum, or a smaller maximum) shows the rest flat.

const fs = require('node:fs');
const path = require('node:path');
const { benchUserAgents } = require('./user-agents');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };
const count = Number(opt('--count', '1000000'));
const preset = opt('--preset', 'MaxPerformance');

if (typeof global.gc !== 'function') {
  process.stderr.write('run with node --expose-gc bench/detect-memory.js\n');
  process.exit(2);
}

const MiB = 1024 * 1024;
const fullGc = () => { global.gc(); global.gc(); };

async function main() {
  const { DeviceDetector, DEFAULT_DATA_FILE } = require('../lib/device-detector');
  let file = opt('--data', null);
  if (!file && !fs.existsSync(DEFAULT_DATA_FILE)) {
    file = require('../tools/build-default-data').buildDefaultData({ ifMissing: true });
  }
  file = path.resolve(file || DEFAULT_DATA_FILE);
  const detector = new DeviceDetector({ dataFile: file, preset });
  const uas = benchUserAgents();
  // Construction leaves garbage whose weak callbacks run in later turns of the event loop
  // (the object interface engine that described the data): let them run first.
  for (let i = 0; i < 3; i++) {
    fullGc();
    await new Promise((resolve) => setImmediate(resolve));
  }
  const hint = detector.hintHeaders[0];
  let sink = 0;
  let heap10k = 0;
  let rss100k = 0;
  const started = Date.now();
  for (let i = 1; i <= count; i++) {
    const ua = uas[i % uas.length];
    const headers = i % 10 === 0 && hint
      ? { 'user-agent': ua, [hint]: '"Linux"', cookie: `session=${i}; QVX_ScreenPixelsWidth=${i % 2000}` }
      : { 'user-agent': ua };
    const r = detector.detect(headers);
    if (r.deviceId.length > 0) sink++;
    if (i === 10000) { fullGc(); heap10k = process.memoryUsage().heapUsed; }
    if (i === 100000) rss100k = process.memoryUsage().rss;
  }
  const seconds = (Date.now() - started) / 1000;
  const rssEnd = process.memoryUsage().rss;
  fullGc();
  const heapEnd = process.memoryUsage().heapUsed;
  const heapGrowth = heapEnd - heap10k;
  const rssGrowth = (rssEnd - rss100k) / rss100k;
  const line = (label, value) => process.stdout.write(`${label.padEnd(44)} ${value}\n`);
  line('detections', `${count.toLocaleString('en-US')} in ${seconds.toFixed(1)} s (${Math.round(count / seconds).toLocaleString('en-US')}/s), ${detector.direct ? 'direct addon' : 'object interface'}, ${preset}`);
  line('used heap after full GC at 10,000', `${(heap10k / MiB).toFixed(2)} MiB`);
  line(`used heap after full GC at ${count.toLocaleString('en-US')}`, `${(heapEnd / MiB).toFixed(2)} MiB`);
  // A heap smaller at the end than at 10,000 has left nothing behind.
  line('heap growth (target: at most 1 MiB)', `${(heapGrowth / MiB).toFixed(3)} MiB, ${heapGrowth <= MiB ? 'met' : 'not met'}`);
  line('resident set at 100,000', `${(rss100k / MiB).toFixed(1)} MiB`);
  line(`resident set at ${count.toLocaleString('en-US')}`, `${(rssEnd / MiB).toFixed(1)} MiB`);
  line('resident set growth (target: within 5 %)', `${(rssGrowth * 100).toFixed(2)} %, ${Math.abs(rssGrowth) <= 0.05 ? 'met' : 'not met'}`);
  if (sink !== count) process.exitCode = 1;
}

main().catch((e) => { process.stderr.write(`${e.stack}\n`); process.exitCode = 1; });
