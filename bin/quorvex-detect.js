#!/usr/bin/env node
'use strict';
// quorvex-detect: batch detection from the command line (npx quorvex-detect). Reads
// requests one per line from the files named (or standard input, also for "-") and writes
// one JSON object per request, in input order, with the values of the properties asked
// for as DeviceDetector gives them (text, true/false, numbers, arrays; null for none).
// A line is a User-Agent, or a JSON object of headers ({"User-Agent": ..., "sec-ch-ua-
// platform": ...}) or of evidence keys ({"header.user-agent": ..., "query.x": ...});
// blank lines are skipped; a line that cannot be detected gives {"error": text}.
// With --threads N the lines go in blocks to N worker threads, each with its own detector
// on the data file; the output keeps the input order and the rate goes to standard error.

const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');

const NAME = 'quorvex-detect';
const DEFAULT_PROPERTIES = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName', 'CrawlerCategory'];

const USAGE = `usage: ${NAME} [options] [file ...]

Detects each line of the files (standard input when none is named, or for "-"): a
User-Agent, or a JSON object of request headers or of evidence keys. Writes one JSON
object per request.

  --properties A,B,...  the properties to give, in any letter case
                        (default: ${DEFAULT_PROPERTIES.join(', ')}
                        where the data has them; "all" for every property)
  --data FILE           the data file (default: the package's data/default.hash)
  --preset NAME         MaxPerformance (default), HighPerformance, LowMemory, Balanced
  --device-id           add "deviceId", one profile id per component
  --threads N           detect on N worker threads (1 to 256); the rate goes to standard error
  --help                this text
`;

class UsageError extends Error {}

function parseArgs(argv) {
  const a = { data: undefined, properties: null, preset: undefined, inputs: [], deviceId: false, threads: 0, help: false };
  const value = (i, option) => {
    if (i >= argv.length || argv[i].startsWith('--')) throw new UsageError(`${option} needs a value`);
    return argv[i];
  };
  for (let i = 0; i < argv.length; i++) {
    const x = argv[i];
    if (x === '--data') a.data = path.resolve(value(++i, x));
    else if (x === '--properties') {
      const text = value(++i, x);
      a.properties = text.trim().toLowerCase() === 'all' ? 'all' : text.split(',').map((s) => s.trim()).filter(Boolean);
      if (!a.properties.length) throw new UsageError('--properties names no property');
    } else if (x === '--preset') a.preset = value(++i, x);
    else if (x === '--device-id') a.deviceId = true;
    else if (x === '--threads') {
      a.threads = Number(value(++i, x));
      if (!Number.isInteger(a.threads) || a.threads < 1 || a.threads > 256) throw new UsageError('--threads takes a whole number from 1 to 256');
    } else if (x === '--help' || x === '-h') a.help = true;
    else if (x.startsWith('--')) throw new UsageError(`unknown option ${x}`);
    else a.inputs.push(x);
  }
  return a;
}

// The detection input of one line, or null for a blank line: a User-Agent text, or the
// object of a JSON line (values made text; arrays of texts kept as repeated headers).
function inputOfLine(line) {
  const text = line.endsWith('\r') ? line.slice(0, -1) : line;
  if (!text.trim()) return null;
  if (!text.trimStart().startsWith('{')) return text;
  let obj;
  try { obj = JSON.parse(text); } catch { return text; }
  if (obj === null || typeof obj !== 'object' || Array.isArray(obj)) return text;
  const out = {};
  for (const [k, v] of Object.entries(obj)) {
    if (v === null || v === undefined) continue;
    const value = Array.isArray(v) ? v.map(String) : String(v);
    Object.defineProperty(out, k, { value, enumerable: true, writable: true, configurable: true });
  }
  return out;
}

// The DeviceDetector for the arguments and the names to give, in the data's spelling.
function openDetector(args) {
  const { DeviceDetector } = require('../lib/device-detector');
  const base = { dataFile: args.data, preset: args.preset };
  let properties = args.properties;
  if (properties === null) {
    // The default list, where the data has it; every property of a data file with none of it.
    const all = new DeviceDetector(base);
    const have = new Set(all.properties.map((p) => p.toLowerCase()));
    properties = DEFAULT_PROPERTIES.filter((p) => have.has(p.toLowerCase()));
    if (!properties.length) properties = 'all';
    else all.close();
    if (properties === 'all') return { detector: all, names: all.properties.slice() };
  }
  const detector = new DeviceDetector(properties === 'all' ? base : { ...base, properties });
  if (properties === 'all') return { detector, names: detector.properties.slice() };
  const byLower = new Map(detector.properties.map((n) => [n.toLowerCase(), n]));
  return { detector, names: [...new Set(properties.map((p) => byLower.get(p.toLowerCase())))] };
}

// Returns line => output text (with its newline), '' for a blank line. The JSON is put
// together from the names' texts made once, so no object is made per line.
function lineDetector(args) {
  const { detector, names } = openDetector(args);
  const keys = names.map((n, i) => `${i ? ',' : '{'}${JSON.stringify(n)}:`);
  return (line) => {
    const input = inputOfLine(line);
    if (input === null) return '';
    let r;
    try { r = detector.detect(input); } catch (e) { return `${JSON.stringify({ error: e.message })}\n`; }
    let out = '';
    for (let i = 0; i < names.length; i++) out += keys[i] + JSON.stringify(r[names[i]]);
    if (args.deviceId) out += `${names.length ? ',' : '{'}"deviceId":${JSON.stringify(r.deviceId)}`;
    return `${out || '{'}}\n`;
  };
}

// The input streams in order: the files, or standard input.
function* inputStreams(args) {
  if (!args.inputs.length) { yield process.stdin; return; }
  for (const f of args.inputs) yield f === '-' ? process.stdin : fs.createReadStream(f, { highWaterMark: 1 << 18 });
}

// A worker thread: its own detector; blocks of whole lines in, their output text out.
function runWorker() {
  const outputOf = lineDetector(workerData.args);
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
async function runThreaded(args) {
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
  for (const input of inputStreams(args)) {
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
    if (failure) break;
  }
  while (inFlight.size && !failure) await Promise.race(inFlight);
  await Promise.all(workers.map((w) => w.terminate()));
  if (failure) throw failure;
  return count;
}

async function main(argv) {
  const args = parseArgs(argv);
  if (args.help) {
    process.stdout.write(USAGE);
    return 0;
  }
  for (const f of args.inputs) if (f !== '-' && !fs.existsSync(f)) throw new UsageError(`${f} does not exist`);
  const started = process.hrtime.bigint();
  if (args.threads) {
    // The detector is opened here first so that a refused file or property is one message.
    openDetector(args).detector.close();
    const n = await runThreaded(args);
    const s = Number(process.hrtime.bigint() - started) / 1e9;
    process.stderr.write(`detect: ${n} requests in ${s.toFixed(2)} s, ${Math.round(n / s)} per second, ${args.threads} thread${args.threads > 1 ? 's' : ''}\n`);
    return 0;
  }
  const outputOf = lineDetector(args);
  let pending = '';
  const flush = () => { if (pending) { process.stdout.write(pending); pending = ''; } };
  for (const input of inputStreams(args)) {
    for await (const line of readline.createInterface({ input, crlfDelay: Infinity })) {
      const o = outputOf(line);
      if (!o) continue;
      pending += o;
      if (pending.length > 1 << 16) flush();
    }
  }
  flush();
  return 0;
}

if (!isMainThread && workerData && workerData.qvxDetectWorker) runWorker();

// Runs the command with `argv` and sets the exit code: 0, 1 for a refused data file or
// property, 2 for a usage error.
function run(argv) {
  return main(argv).then((code) => { process.exitCode = code; }, (e) => {
    process.stderr.write(`${NAME}: ${e.message.replace(/^DeviceDetector: /, '')}\n`);
    if (e instanceof UsageError) process.stderr.write(`(${NAME} --help for the options)\n`);
    process.exitCode = e instanceof UsageError ? 2 : 1;
  });
}

if (require.main === module) run(process.argv.slice(2));

module.exports = { inputOfLine, run };
