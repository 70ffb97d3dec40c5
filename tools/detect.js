#!/usr/bin/env node
'use strict';
// Batch detection: reads requests one per line from a file or standard input and writes
// one JSON object per line with the values of the properties asked for.
//   node tools/detect.js [--data file.hash] [--properties A,B,...] [--preset Name] [file]
// A line is a User-Agent, or a JSON object of headers ({"User-Agent": ..., "sec-ch-ua-
// platform": ...}) or of evidence keys ({"header.user-agent": ..., "query.x": ...}).
// List properties give arrays; a property without a value gives null. Progress goes to
// standard error every 10,000 lines.

const fs = require('node:fs');
const readline = require('node:readline');
const { openEngine } = require('./lib/engine');
const { DEFAULT_OUT } = require('./build-default-data');

const DEFAULT_PROPERTIES = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName'];

function parseArgs(argv) {
  const a = { data: DEFAULT_OUT, properties: DEFAULT_PROPERTIES, preset: 'MaxPerformance', input: null, deviceId: false };
  for (let i = 0; i < argv.length; i++) {
    const x = argv[i];
    if (x === '--data') a.data = argv[++i];
    else if (x === '--properties') a.properties = String(argv[++i] || '').split(',').map((s) => s.trim()).filter(Boolean);
    else if (x === '--preset') a.preset = argv[++i];
    else if (x === '--device-id') a.deviceId = true;
    else if (x === '--help' || x === '-h') a.help = true;
    else if (x.startsWith('--')) throw new Error(`unknown option ${x}`);
    else a.input = x;
  }
  return a;
}

// The evidence of one input line, or null for a blank line.
function evidenceOfLine(line) {
  const text = line.replace(/\r$/, '');
  if (!text.trim()) return null;
  if (text.trimStart().startsWith('{')) {
    let obj;
    try { obj = JSON.parse(text); } catch { return { 'header.user-agent': text }; }
    const ev = {};
    for (const [k, v] of Object.entries(obj)) {
      if (v === null || v === undefined) continue;
      ev[/^(header|query|cookie|server)\./.test(k) ? k : `header.${k}`] = String(v);
    }
    return ev;
  }
  return { 'header.user-agent': text };
}

async function main(argv) {
  const args = parseArgs(argv);
  if (args.help) {
    process.stdout.write('usage: node tools/detect.js [--data file.hash] [--properties A,B] [--preset Name] [--device-id] [file]\n');
    return 0;
  }
  if (!fs.existsSync(args.data)) throw new Error(`${args.data} does not exist (build it with node tools/build-default-data.js)`);
  const { detect } = openEngine(args.data, { preset: args.preset, properties: args.properties });
  const input = args.input ? fs.createReadStream(args.input) : process.stdin;
  const lines = readline.createInterface({ input, crlfDelay: Infinity });
  const started = Date.now();
  let n = 0;
  let pending = '';
  const flush = () => { if (pending) { process.stdout.write(pending); pending = ''; } };
  for await (const line of lines) {
    const ev = evidenceOfLine(line);
    if (!ev) continue;
    const r = detect(ev);
    const out = {};
    for (const p of args.properties) {
      let v = null;
      try { v = r.values(p); } catch { v = null; }
      out[p] = v === null ? null : v.length === 1 ? v[0] : v;
    }
    if (args.deviceId) out.DeviceId = r.deviceId();
    pending += `${JSON.stringify(out)}\n`;
    if (pending.length > 1 << 16) flush();
    if (++n % 10000 === 0) {
      const s = (Date.now() - started) / 1000;
      process.stderr.write(`detect: ${n} requests, ${Math.round(n / s)} per second\n`);
    }
  }
  flush();
  return 0;
}

if (require.main === module) {
  main(process.argv.slice(2)).then((code) => { process.exitCode = code; }, (e) => {
    process.stderr.write(`detect: ${e.message}\n`);
    process.exitCode = 1;
  });
}

module.exports = { evidenceOfLine };
