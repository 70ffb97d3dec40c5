#!/usr/bin/env node
'use strict';
// Hostile evidence through the JavaScript layer: how the time of one detection grows
// with the size of the User-Agent and with the number of headers, and whether
// anything stays behind once results are collected.
//
//   node --expose-gc bench/hostile-evidence.js [--api object] [--data data/default.hash]
//        [--rounds n]
//
// For each size it times --rounds detections (evidence filled, processed, every
// property read) and prints microseconds per detection and nanoseconds per byte or
// per header; time linear in the size shows as a flat per-byte figure. Retention:
// rounds of 500 detections of a 1 MiB User-Agent and 50 of 10,000 headers, with the
// resident set and the JavaScript heap after full collections between rounds.
// The APIs are a table so that other paths of detection can be added beside the
// object interface.

const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.join(__dirname, '..');
const UA = 'Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';

function parseArgs(argv) {
  const o = { api: 'object', data: path.join(ROOT, 'data', 'default.hash'), rounds: 20 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--api') o.api = argv[++i];
    else if (argv[i] === '--data') o.data = path.resolve(argv[++i]);
    else if (argv[i] === '--rounds') o.rounds = Number(argv[++i]);
    else throw new Error(`unknown option ${argv[i]}`);
  }
  return o;
}

// Each API: create(dataFile) returns detect(entries) that runs one detection from a
// list of [key, value] evidence entries and reads every value.
const APIS = {
  object: (file) => {
    const m = require(ROOT);
    const config = new m.ConfigHashSwig();
    config.setMaxPerformance();
    const engine = new m.EngineHashSwig(file, config, new m.RequiredPropertiesConfigSwig());
    return (entries) => {
      const evidence = new m.EvidenceDeviceDetectionSwig();
      for (const [k, v] of entries) evidence.set(k, v);
      const results = engine.process(evidence);
      const names = results.getProperties();
      let n = 0;
      for (let i = 0; i < names.size(); i++) {
        const value = results.getValueAsString(names.get(i));
        if (value.hasValue()) n += value.getValue().length;
      }
      return n + results.getDeviceId().length;
    };
  },
};

function time(detect, entries, rounds) {
  detect(entries);
  const start = process.hrtime.bigint();
  for (let i = 0; i < rounds; i++) detect(entries);
  return Number(process.hrtime.bigint() - start) / 1e3 / rounds; // microseconds
}

// Resident set and heap after full collections; the native objects of collected
// proxies are freed by weak callbacks that run after the collection, so the loop
// yields to them before measuring.
async function memory() {
  for (let i = 0; i < 4; i++) {
    global.gc();
    await new Promise((resolve) => setImmediate(resolve));
  }
  const u = process.memoryUsage();
  return { rss: u.rss / 1048576, heap: u.heapUsed / 1048576 };
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  if (!APIS[o.api]) throw new Error(`unknown api ${o.api} (${Object.keys(APIS).join(', ')})`);
  if (!fs.existsSync(o.data)) throw new Error(`no data file ${o.data}`);
  const detect = APIS[o.api](o.data);
  console.log(`hostile evidence, api ${o.api}, ${path.relative(ROOT, o.data)}, node ${process.version}, ${new Date().toISOString()}`);
  console.log('User-Agent bytes   us/detection   ns/byte');
  for (const size of [1024, 16384, 65536, 262144, 1048576]) {
    const text = UA + 'x'.repeat(size - UA.length);
    const us = time(detect, [['header.user-agent', text]], o.rounds);
    console.log(`${String(size).padStart(16)} ${us.toFixed(1).padStart(14)} ${((us * 1000) / size).toFixed(2).padStart(9)}`);
  }
  console.log('headers            us/detection   ns/header');
  for (const count of [10, 100, 1000, 10000]) {
    const entries = [['header.user-agent', UA]];
    for (let i = 1; i < count; i++) entries.push([`header.x-filler-${i}`, `value-${i}`]);
    const us = time(detect, entries, Math.max(3, Math.round(o.rounds / 2)));
    console.log(`${String(count).padStart(16)} ${us.toFixed(1).padStart(14)} ${((us * 1000) / count).toFixed(1).padStart(11)}`);
  }
  if (!global.gc) {
    console.log('retention: run with node --expose-gc to measure it');
    return;
  }
  const huge = [['header.user-agent', UA + ' '.repeat(1048576 - UA.length)]];
  const many = [['header.user-agent', UA]];
  for (let i = 1; i < 10000; i++) many.push([`header.x-filler-${i}`, `value-${i}`]);
  // Rounds of detections, each followed by collections: what the first rounds leave
  // in the allocator is reused by the later ones, so a figure that stops growing
  // after the first round means nothing is retained.
  for (let i = 0; i < 50; i++) { detect(huge); detect(many); }
  const rounds = [await memory()];
  let peak = 0;
  for (let round = 0; round < 4; round++) {
    for (let i = 0; i < 500; i++) detect(huge);
    for (let i = 0; i < 50; i++) detect(many);
    peak = Math.max(peak, process.memoryUsage().rss / 1048576);
    rounds.push(await memory());
  }
  console.log('retention, 4 rounds of 500 detections of 1 MiB and 50 of 10,000 headers, collected after each:');
  console.log(`  resident MiB ${rounds.map((r) => r.rss.toFixed(1)).join(' -> ')} (largest before a collection ${peak.toFixed(1)})`);
  console.log(`  heap MiB     ${rounds.map((r) => r.heap.toFixed(1)).join(' -> ')}`);
}

main().catch((error) => { console.error(error.message); process.exit(1); });
