#!/usr/bin/env node
'use strict';
// Resident memory of one DeviceDetector reloaded again and again in one thread, with no
// forced collection: the resident set after construction, after each of the first
// reloads, and then at intervals up to --reloads. Each reload reads the whole file, so a
// data set that is not given back when it is retired shows as about one file size per
// reload.
//   node bench/reload-memory.js [--reloads 40] [--every 10] [--preset MaxPerformance]
//        [--data data/default.hash] [--json out.json]
// QVX_DIRECT=0 measures the object interface path of DeviceDetector. The last line
// states the two targets: after 40 reloads the resident set is within two data sets of
// where it started, and from reload 100 to the end it grows by less than 5 MiB.

const fs = require('node:fs');
const path = require('node:path');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };

// Resident set in bytes, from the kernel.
function rss() {
  const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync('/proc/self/status', 'utf8'));
  return m ? Number(m[1]) * 1024 : process.memoryUsage().rss;
}

function main() {
  const reloads = Number(opt('--reloads', '40'));
  const every = Number(opt('--every', reloads > 400 ? '500' : '10'));
  const preset = opt('--preset', 'MaxPerformance');
  const file = path.resolve(opt('--data', path.join(__dirname, '..', 'data', 'default.hash')));
  const json = opt('--json', null);
  const { DeviceDetector } = require('..');
  const mib = (b) => Number((b / 1048576).toFixed(1));
  const fileMiB = mib(fs.statSync(file).size);

  const before = rss();
  const detector = new DeviceDetector({ dataFile: file, preset });
  const ua = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1';
  detector.detect({ 'user-agent': ua });
  const start = rss();
  const series = [[0, mib(start)]];
  let at100 = null;
  const started = Date.now();
  for (let i = 1; i <= reloads; i++) {
    detector.reload();
    detector.detect({ 'user-agent': ua });
    if (i === 100) at100 = rss();
    if (i <= 10 || i % every === 0 || i === reloads) series.push([i, mib(rss())]);
  }
  const end = rss();
  const seconds = (Date.now() - started) / 1000;
  const path_ = detector._direct ? 'direct' : 'object';
  const summary = {
    path: path_, preset, reloads, fileMiB, node: process.version, date: new Date().toISOString(),
    residentMiB: { beforeConstruction: mib(before), start: mib(start), end: mib(end), series },
    growthMiB: mib(end - start), growthDataSets: Number(((end - start) / fs.statSync(file).size).toFixed(2)),
    growthAfter100MiB: at100 === null ? null : mib(end - at100), seconds,
  };
  process.stdout.write(`reload-memory, ${path_} path, preset ${preset}, data ${fileMiB} MiB, ${reloads} reloads in ${seconds.toFixed(1)} s\n`);
  process.stdout.write(`  resident MiB (reload: MiB): ${series.map(([i, m]) => `${i}: ${m}`).join(', ')}\n`);
  process.stdout.write(`  ${mib(before)} MiB before construction, ${mib(start)} MiB after it; end ${mib(end)} MiB, ` +
    `growth ${summary.growthMiB} MiB (${summary.growthDataSets} data sets)` +
    (at100 === null ? '' : `, ${summary.growthAfter100MiB} MiB after reload 100`) + '\n');
  if (json) fs.writeFileSync(json, `${JSON.stringify(summary, null, 2)}\n`);
}

main();
