#!/usr/bin/env node
'use strict';
// Resident memory of one DeviceDetector reloaded again and again in one thread, with no
// forced collection: the resident set after construction, after each of the first
// reloads, and then at intervals up to --reloads. Each reload reads the whole file, so a
// data set that is not given back when it is retired shows as about one file size per
// reload.
//   node bench/reload-memory.js [--reloads 40] [--every 10] [--preset MaxPerformance]
//        [--data data/default.hash] [--json out.json] [--mappings]
// QVX_DIRECT=0 measures the object interface path of DeviceDetector. The last lines
// state the two targets: after 40 reloads the resident set is within two data sets of
// where it started, and from reload 100 to the end it grows by less than 5 MiB (as
// the spread of the resident set over reloads 101-200 and over the last 100).
// --mappings adds, after reloads 100, 1,000, 5,000, 10,000 (and the last), the resident
// set by kind of mapping from /proc/self/smaps: where a growth sits.

const fs = require('node:fs');
const path = require('node:path');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };

// Resident set in bytes, from the kernel. process.memoryUsage.rss() makes no object:
// the measurement must not add JavaScript garbage of its own to every reload, or V8
// sizes its young generation for the script's garbage as well as the detector's.
function rss() {
  return process.memoryUsage.rss();
}

// The resident KiB of this process by kind of mapping, from /proc/self/smaps (Linux; null
// elsewhere). glibc's thread arenas are anonymous mappings that start on a 64 MiB boundary
// and with their reserved rest span 64 MiB; anonymous mappings of 2 MiB or more are the
// data sets' images (and V8's large objects); the rest of the anonymous memory is mostly
// V8's pages. Read only at a few reloads: the text is large.
function mappings() {
  let text;
  try { text = fs.readFileSync('/proc/self/smaps', 'utf8'); } catch { return null; }
  const arena = 64 * 1048576;
  const maps = [];
  for (const line of text.split('\n')) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) maps.push({ start: parseInt(head[1], 16), end: parseInt(head[2], 16), perm: head[3], name: head[4], rss: 0 });
    else if (line.startsWith('Rss:') && maps.length) maps[maps.length - 1].rss = Number(/(\d+)/.exec(line)[1]);
  }
  const kib = { mainHeap: 0, threadArenas: 0, images: 0, otherAnonymous: 0, files: 0, other: 0 };
  maps.forEach((m, i) => {
    const next = maps[i + 1];
    let kind = 'other';
    if (m.name === '[heap]') kind = 'mainHeap';
    else if (m.name.startsWith('/')) kind = 'files';
    else if (m.name === '' && m.perm.startsWith('rw')) {
      const span = next && next.start === m.end && next.perm === '---p' ? next.end - m.start : m.end - m.start;
      if (m.start % arena === 0 && span === arena) kind = 'threadArenas';
      else kind = m.end - m.start >= 2 * 1048576 ? 'images' : 'otherAnonymous';
    }
    kib[kind] += m.rss;
  });
  return kib;
}

// Smallest, middle and largest of a list of numbers.
function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted[sorted.length - 1] };
}

function main() {
  const reloads = Number(opt('--reloads', '40'));
  const every = Number(opt('--every', reloads > 400 ? '500' : '10'));
  const preset = opt('--preset', 'MaxPerformance');
  const file = path.resolve(opt('--data', path.join(__dirname, '..', 'data', 'default.hash')));
  const json = opt('--json', null);
  const { DeviceDetector } = require('..');
  const mib = (b) => Number((b / 1048576).toFixed(1));
  const size = fs.statSync(file).size;

  const before = rss();
  const detector = new DeviceDetector({ dataFile: file, preset });
  const ua = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1';
  detector.detect({ 'user-agent': ua });
  const start = rss();
  // The resident set after every reload; the printed series is [reload, resident MiB,
  // JavaScript heap MiB (V8's total, part of the resident set)] at intervals.
  // Off V8's heap, so that the series itself is nothing V8 copies or promotes.
  const after = new Float64Array(reloads + 1);
  after[0] = start;
  const point = (i) => [i, mib(after[i]), mib(process.memoryUsage().heapTotal)];
  const series = [point(0)];
  const byMapping = args.includes('--mappings') ? [] : null;
  const mapped = (i) => { const kib = mappings(); if (kib) byMapping.push({ reload: i, ...kib }); };
  if (byMapping) mapped(0);
  const started = Date.now();
  for (let i = 1; i <= reloads; i++) {
    detector.reload();
    detector.detect({ 'user-agent': ua });
    after[i] = rss();
    if (i <= 10 || i % every === 0 || i === reloads) series.push(point(i));
    if (byMapping && (i === 100 || i === 1000 || i % 5000 === 0 || i === reloads)) mapped(i);
  }
  const seconds = (Date.now() - started) / 1000;
  const kind = detector._direct ? 'direct' : 'object';
  // A reload's retired data may wait for a collection, so the resident set after one
  // reload is a phase of that wait: the 40-reload figure gives the largest of the first
  // 40 as well as the 40th, and the growth after reload 100 compares the spread of
  // reloads 101 to 200 with that of the last 100.
  const mibs = (list) => Array.from(list, mib);
  const first40 = spread(mibs(after.subarray(1, 41)));
  const windows = reloads >= 300 ? { from: spread(mibs(after.subarray(101, 201))), last: spread(mibs(after.subarray(-100))) } : null;
  const summary = {
    path: kind, preset, reloads, fileMiB: mib(size), node: process.version, date: new Date().toISOString(), seconds,
    residentMiB: { beforeConstruction: mib(before), start: mib(start), end: mib(after[reloads]), series },
    at40: reloads >= 40 ? { MiB: mib(after[40]), dataSets: Number(((after[40] - start) / size).toFixed(2)),
      largestDataSets: Number(((first40.max * 1048576 - start) / size).toFixed(2)) } : null,
    after100: windows && { reloads101to200: windows.from, last100: windows.last,
      growthMiB: { median: mib((windows.last.median - windows.from.median) * 1048576), max: mib((windows.last.max - windows.from.max) * 1048576) } },
    residentKiBByMapping: byMapping,
  };
  process.stdout.write(`reload-memory, ${kind} path, preset ${preset}, data ${mib(size)} MiB, ${reloads} reloads in ${seconds.toFixed(1)} s\n`);
  process.stdout.write(`  resident MiB (reload: resident/heap): ${series.map(([i, m, h]) => `${i}: ${m}/${h}`).join(', ')}\n`);
  process.stdout.write(`  ${mib(before)} MiB before construction, ${mib(start)} MiB after it, ${mib(after[reloads])} MiB at the end\n`);
  if (summary.at40) {
    process.stdout.write(`  after 40 reloads: ${summary.at40.MiB} MiB, ${summary.at40.dataSets} data sets above the start ` +
      `(largest of the 40: ${summary.at40.largestDataSets}; target: within 2)\n`);
  }
  if (windows) {
    const f = (w) => `${w.min}/${w.median}/${w.max}`;
    process.stdout.write(`  min/median/max MiB, reloads 101-200: ${f(windows.from)}; last 100: ${f(windows.last)}; ` +
      `growth ${summary.after100.growthMiB.median} MiB (median), ${summary.after100.growthMiB.max} MiB (max) (target: under 5)\n`);
  }
  if (byMapping && byMapping.length) {
    const kinds = Object.keys(byMapping[0]).filter((k) => k !== 'reload');
    process.stdout.write(`  resident KiB by mapping (${kinds.join(', ')}):\n`);
    for (const m of byMapping) process.stdout.write(`    reload ${m.reload}: ${kinds.map((k) => m[k]).join(', ')}\n`);
  }
  if (json) fs.writeFileSync(json, `${JSON.stringify(summary, null, 2)}\n`);
}

main();
