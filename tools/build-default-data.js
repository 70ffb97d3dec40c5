#!/usr/bin/env node
'use strict';
// Builds the default data file from the knowledge tables of tools/knowledge:
//   node tools/build-default-data.js [--out data/default.hash] [--extra FILE] [--if-missing] [--quiet]
// --extra names a module of a user's own tables, compiled beside the stock ones and
// winning where they conflict (tools/compiler/extra.js, docs/compiler.md).
// Progress goes to standard error. The file is written atomically, so an interrupted
// build never leaves a partial file behind. Beside it, <file>.inputs holds a digest of
// every file the build reads (the knowledge tables, the compiler, the writer, the pinned
// packages); --if-missing keeps an existing file only while that digest still matches.

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { buildDefaultImage } = require('./compiler/build');
const { loadExtra, withExtraTables } = require('./compiler/extra');

const DEFAULT_OUT = path.join(__dirname, '..', 'data', 'default.hash');

function parseArgs(argv) {
  const args = { out: DEFAULT_OUT, extra: null, ifMissing: false, quiet: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--out') args.out = path.resolve(argv[++i] || '');
    else if (a === '--extra') {
      if (!argv[i + 1]) throw new Error('--extra needs a module file');
      args.extra = path.resolve(argv[++i]);
    } else if (a === '--if-missing') args.ifMissing = true;
    else if (a === '--quiet') args.quiet = true;
    else if (a === '--help' || a === '-h') args.help = true;
    else throw new Error(`unknown argument ${a}`);
  }
  return args;
}

const ROOT = path.join(__dirname, '..');
const INPUT_DIRS = ['tools/knowledge', 'tools/compiler', 'tools/lib'];
const INPUT_FILES = ['package-lock.json', 'tools/build-default-data.js'];

function listFiles(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...listFiles(p));
    else if (e.isFile()) out.push(p);
  }
  return out;
}

// A digest of the build's inputs, in a fixed order, the extra tables' module among them.
function inputsDigest(extra) {
  const hash = crypto.createHash('sha256');
  const files = [...INPUT_DIRS.flatMap((d) => listFiles(path.join(ROOT, d))), ...INPUT_FILES.map((f) => path.join(ROOT, f))]
    .filter((f) => fs.existsSync(f)).map((f) => path.relative(ROOT, f)).sort();
  for (const f of files) hash.update(`${f}\0`).update(fs.readFileSync(path.join(ROOT, f))).update('\0');
  if (extra) hash.update(`extra\0${extra}\0`).update(fs.readFileSync(extra));
  return hash.digest('hex');
}

// Builds the file when needed; returns its path. `extra`: the path of a module of extra
// tables, or null.
function buildDefaultData({ out = DEFAULT_OUT, extra = null, ifMissing = false, quiet = false } = {}) {
  const tables = extra ? loadExtra(extra) : null;
  const digest = inputsDigest(extra && path.resolve(extra));
  const stamp = `${out}.inputs`;
  if (ifMissing && fs.existsSync(out) && fs.existsSync(stamp) && fs.readFileSync(stamp, 'utf8').trim() === digest) return out;
  const progress = quiet ? () => {} : (m) => process.stderr.write(`build-default-data: ${m}\n`);
  const started = Date.now();
  const build = () => buildDefaultImage({ progress });
  const { image } = tables ? withExtraTables(tables, build) : build();
  fs.mkdirSync(path.dirname(out), { recursive: true });
  const tmp = `${out}.tmp-${process.pid}`;
  fs.writeFileSync(tmp, image);
  fs.renameSync(tmp, out);
  fs.writeFileSync(stamp, `${digest}\n`);
  progress(`${path.relative(process.cwd(), out) || out} ready in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  return out;
}

if (require.main === module) {
  let args;
  try { args = parseArgs(process.argv.slice(2)); } catch (e) {
    process.stderr.write(`build-default-data: ${e.message}\n`);
    process.exit(2);
  }
  if (args.help) {
    process.stdout.write('usage: node tools/build-default-data.js [--out <file>] [--extra <module>] [--if-missing] [--quiet]\n');
  } else {
    try { buildDefaultData(args); } catch (e) {
      if (!e.message.startsWith('extra tables:')) throw e;
      process.stderr.write(`build-default-data: ${e.message}\n`);
      process.exit(1);
    }
  }
}

module.exports = { buildDefaultData, DEFAULT_OUT };
