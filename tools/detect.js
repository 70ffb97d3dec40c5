#!/usr/bin/env node
'use strict';
// Batch detection: reads requests one per line from a file or standard input and writes
// one JSON object per line with the values of the properties asked for.
//   node tools/detect.js [--data file.hash] [--properties A,B,...] [--preset Name]
//                        [--device-id] [--threads N] [file]
// A line is a User-Agent, or a JSON object of headers ({"User-Agent": ..., "sec-ch-ua-
// platform": ...}) or of evidence keys ({"header.user-agent": ..., "query.x": ...}).
// List properties give arrays; a property without a value gives null. DeviceId names a
// profile for each component the detector computes, which takes in the components of the
// data's Accept-CH properties besides those of the properties asked for. Progress goes to
// standard error every 10,000 lines. With --threads N the lines go in blocks to N worker
// threads, each with its own engine on the file; the output keeps the input order and the
// rate over the whole run goes to standard error at the end.

const fs = require('node:fs');
const readline = require('node:readline');
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');
const { openEngine } = require('./lib/engine');
const { DEFAULT_OUT } = require('./build-default-data');

const DEFAULT_PROPERTIES = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName', 'CrawlerCategory'];

function parseArgs(argv) {
  const a = { data: DEFAULT_OUT, properties: DEFAULT_PROPERTIES, preset: 'MaxPerformance', input: null, deviceId: false, threads: 0 };
  for (let i = 0; i < argv.length; i++) {
    const x = argv[i];
    if (x === '--data') a.data = argv[++i];
    else if (x === '--properties') a.properties = String(argv[++i] || '').split(',').map((s) => s.trim()).filter(Boolean);
    else if (x === '--preset') a.preset = argv[++i];
    else if (x === '--device-id') a.deviceId = true;
    else if (x === '--threads') {
      a.threads = Number(argv[++i]);
      if (!Number.isInteger(a.threads) || a.threads < 1 || a.threads > 256) throw new Error('--threads takes a whole number from 1 to 256');
    }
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

// The value as the data spells it: booleans "True"/"False", numbers as text; a list of one
// value is that value.
function spelled(v) {
  if (v === null || v === undefined) return null;
  if (typeof v === 'boolean') return v ? 'True' : 'False';
  if (typeof v === 'number') return String(v);
  if (Array.isArray(v)) return v.length === 1 ? v[0] : [...v];
  return v;
}

// Returns line => output line (with its newline), '' for a blank line. Detection goes
// through DeviceDetector's one call where it gives the same text: the properties the data
// has, none of them a double (whose text a number does not keep); the object interface
// otherwise. A property the data lacks gives null either way.
function detector(args) {
  const { engine, detect } = openEngine(args.data, { preset: args.preset, properties: args.properties });
  const types = new Map();
  const props = engine.getMetaData().getProperties();
  for (let i = 0, n = props.getSize(); i < n; i++) {
    const p = props.getByIndex(i);
    types.set(p.getName().toLowerCase(), String(p.getType()));
  }
  const known = args.properties.filter((p) => types.has(p.toLowerCase()));
  let direct = null;
  if (process.env.QVX_DETECT_TOOL_OBJECTS !== '1' && known.every((p) => types.get(p.toLowerCase()) !== 'double')) {
    try {
      const { DeviceDetector } = require('../lib/device-detector');
      const d = new DeviceDetector({ dataFile: args.data, preset: args.preset, properties: known.length ? known : undefined });
      const names = new Map(d.properties.map((n) => [n.toLowerCase(), n]));
      const keys = args.properties.map((p) => names.get(p.toLowerCase()) || null);
      direct = (ev) => {
        const r = d.detect(ev);
        const out = {};
        for (let i = 0; i < keys.length; i++) out[args.properties[i]] = keys[i] === null ? null : spelled(r[keys[i]]);
        if (args.deviceId) out.DeviceId = r.deviceId;
        return out;
      };
    } catch { direct = null; }
  }
  const objects = (ev) => {
    const r = detect(ev);
    const out = {};
    for (const p of args.properties) {
      let v = null;
      try { v = r.values(p); } catch { v = null; }
      out[p] = v === null ? null : v.length === 1 ? v[0] : v;
    }
    if (args.deviceId) out.DeviceId = r.deviceId();
    return out;
  };
  const one = direct || objects;
  return (line) => {
    const ev = evidenceOfLine(line);
    return ev ? `${JSON.stringify(one(ev))}\n` : '';
  };
}

// A worker thread: its own engine; blocks of whole lines in, their output text out.
function runWorker() {
  const args = workerData.args;
  const outputOf = detector(args);
  parentPort.on('message', ({ id, text }) => {
    let out = '';
    let n = 0;
    for (const line of text.split('\n')) {
      const o = outputOf(line);
      if (o) { out += o; n++; }
    }
    parentPort.postMessage({ id, text: out, n });
  });
}

// Fans the input out over `args.threads` workers in blocks of whole lines (the main thread
// only cuts the text at line ends), at most two blocks in flight per worker, and writes
// the output in input order. Resolves with the number of requests.
async function runThreaded(args, input) {
  const workers = [];
  const waiting = new Map();
  const done = new Map();
  let nextOut = 0;
  let count = 0;
  let failure = null;
  for (let i = 0; i < args.threads; i++) {
    const w = new Worker(__filename, { workerData: { qvxDetectWorker: true, args } });
    w.on('message', ({ id, text, n }) => {
      done.set(id, text);
      count += n;
      while (done.has(nextOut)) { const t = done.get(nextOut); done.delete(nextOut); if (t) process.stdout.write(t); nextOut++; }
      const resume = waiting.get(id);
      waiting.delete(id);
      resume();
    });
    w.on('error', (e) => { failure = failure || e; for (const r of waiting.values()) r(); waiting.clear(); });
    workers.push(w);
  }
  let id = 0;
  const inFlight = new Set();
  const send = (text) => {
    const myId = id++;
    const p = new Promise((resolve) => { waiting.set(myId, resolve); });
    inFlight.add(p);
    p.then(() => inFlight.delete(p));
    workers[myId % workers.length].postMessage({ id: myId, text });
  };
  input.setEncoding('utf8');
  let carry = '';
  for await (const chunk of input) {
    const text = carry + chunk;
    const end = text.lastIndexOf('\n');
    if (end < 0) { carry = text; continue; }
    carry = text.slice(end + 1);
    send(text.slice(0, end));
    while (inFlight.size >= 2 * workers.length && !failure) await Promise.race(inFlight);
    if (failure) break;
  }
  if (carry && !failure) send(carry);
  while (inFlight.size && !failure) await Promise.race(inFlight);
  await Promise.all(workers.map((w) => w.terminate()));
  if (failure) throw failure;
  return count;
}

async function main(argv) {
  const args = parseArgs(argv);
  if (args.help) {
    process.stdout.write('usage: node tools/detect.js [--data file.hash] [--properties A,B] [--preset Name] [--device-id] [--threads N] [file]\n');
    return 0;
  }
  if (!fs.existsSync(args.data)) throw new Error(`${args.data} does not exist (build it with node tools/build-default-data.js)`);
  const input = args.input ? fs.createReadStream(args.input, { highWaterMark: 1 << 18 }) : process.stdin;
  const started = process.hrtime.bigint();
  if (args.threads) {
    const n = await runThreaded(args, input);
    const s = Number(process.hrtime.bigint() - started) / 1e9;
    process.stderr.write(`detect: ${n} requests in ${s.toFixed(2)} s, ${Math.round(n / s)} per second, ${args.threads} thread${args.threads > 1 ? 's' : ''}\n`);
    return 0;
  }
  const outputOf = detector(args);
  const lines = readline.createInterface({ input, crlfDelay: Infinity });
  let n = 0;
  let pending = '';
  const flush = () => { if (pending) { process.stdout.write(pending); pending = ''; } };
  for await (const line of lines) {
    const o = outputOf(line);
    if (!o) continue;
    pending += o;
    if (pending.length > 1 << 16) flush();
    if (++n % 10000 === 0) {
      const s = Number(process.hrtime.bigint() - started) / 1e9;
      process.stderr.write(`detect: ${n} requests, ${Math.round(n / s)} per second\n`);
    }
  }
  flush();
  return 0;
}

if (!isMainThread && workerData && workerData.qvxDetectWorker) runWorker();

if (require.main === module) {
  main(process.argv.slice(2)).then((code) => { process.exitCode = code; }, (e) => {
    process.stderr.write(`detect: ${e.message}\n`);
    process.exitCode = 1;
  });
}

module.exports = { evidenceOfLine };
