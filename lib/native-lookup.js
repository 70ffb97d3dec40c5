'use strict';
// Finds a native addon of the package for the running Node. Two kinds of places:
//  - build folders of a checkout (build/default/binding and the like), where a developer's
//    CMake build writes `<name>.node`;
//  - prebuilds/<platform>-<arch>/<name>.<tags>.node, the layout of node-gyp-build and
//    prebuildify, which the package ships and which scripts/build-native.js fills when it
//    builds from source. The tags say what a file needs: `napi` (Node-API, any Node with
//    Node-API), `abi<N>` (the V8 API of one Node ABI, process.versions.modules), `glibc` or
//    `musl`, and optionally a runtime (`node`). A file fits when every tag it has fits;
//    among fitting files the one with the most tags wins, and abi before napi.
// One package holds several addons, so the lookup is by name, which node-gyp-build's
// single-addon lookup does not do; that, and no dependency to install, is why it is here.

const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');

// The checkout's build folders, most specific first (the default preset, then others).
const BUILD_DIRS = ['build/default/binding', 'build/release/binding', 'build/RelWithDebInfo/binding',
  'build/debug/binding', 'build/Debug', 'binding'];

// The tags of a file name `<name>.<tags>.node`, or null when it is not one of `name`'s.
function parseTags(file, name) {
  if (!file.startsWith(`${name}.`) || !file.endsWith('.node')) return null;
  const tags = { file, runtime: null, napi: false, abi: null, libc: null, count: 0 };
  for (const tag of file.slice(name.length + 1, -'.node'.length).split('.').filter(Boolean)) {
    if (tag === 'node' || tag === 'electron' || tag === 'node-webkit') tags.runtime = tag;
    else if (tag === 'napi') tags.napi = true;
    else if (/^abi\d+$/.test(tag)) tags.abi = tag.slice(3);
    else if (tag === 'glibc' || tag === 'musl') tags.libc = tag;
    else continue; // unknown tags (uv, armv, a version) neither fit nor refuse
    tags.count++;
  }
  return tags;
}

let libcCache;
// The C library of the running process on Linux: glibc when the process report names a
// glibc version, musl otherwise; null on other systems.
function runningLibc() {
  if (libcCache === undefined) {
    libcCache = null;
    if (process.platform === 'linux') {
      const report = process.report;
      const before = report.excludeNetwork;
      report.excludeNetwork = true;
      try { libcCache = report.getReport().header.glibcVersionRuntime ? 'glibc' : 'musl'; } finally { report.excludeNetwork = before; }
    }
  }
  return libcCache;
}

// What the running process offers: its ABI, whether it has Node-API and its C library.
function runningTarget() {
  return {
    platform: process.platform,
    arch: process.arch,
    abi: process.versions.modules,
    napi: Boolean(process.versions.napi),
    runtime: process.versions.electron ? 'electron' : 'node',
    libc: runningLibc,
  };
}

function fits(tags, target) {
  if (!tags.napi && tags.abi === null) return false; // a file must say which API it is built on
  if (tags.abi !== null && tags.abi !== target.abi) return false;
  if (tags.abi === null && tags.napi && !target.napi) return false;
  if (tags.runtime !== null && tags.runtime !== target.runtime) return false;
  if (tags.libc !== null && tags.libc !== (typeof target.libc === 'function' ? target.libc() : target.libc)) return false;
  return true;
}

// The prebuild of `name` in `dir` that fits `target`, or null; also the files seen.
function selectPrebuild(dir, name, target = runningTarget()) {
  let entries;
  try { entries = fs.readdirSync(path.join(dir, `${target.platform}-${target.arch}`)); } catch { entries = []; }
  const all = entries.map((f) => parseTags(f, name)).filter(Boolean);
  const fitting = all.filter((t) => fits(t, target))
    .sort((a, b) => (b.count - a.count) || ((b.abi !== null) - (a.abi !== null)) || a.file.localeCompare(b.file));
  return {
    file: fitting.length ? path.join(dir, `${target.platform}-${target.arch}`, fitting[0].file) : null,
    seen: all.map((t) => t.file),
  };
}

// The file of addon `name` (e.g. 'QuorvexDirect'): `explicit` paths first (those that
// exist), then the checkout's build folders, then the fitting prebuild. Returns
// { file, tried, prebuildsSeen } with file null when nothing fits.
function findAddon(name, { explicit = [], dir = root } = {}) {
  const tried = [];
  const builds = BUILD_DIRS.map((d) => path.join(dir, d, `${name}.node`));
  for (const file of [...explicit, ...builds]) {
    tried.push(file);
    if (fs.existsSync(file)) return { file, tried, prebuildsSeen: [] };
  }
  const target = runningTarget();
  const prebuilds = path.join(dir, 'prebuilds');
  const { file, seen } = selectPrebuild(prebuilds, name, target);
  tried.push(path.join(prebuilds, `${target.platform}-${target.arch}`, `${name}.<tags>.node`));
  return { file, tried, prebuildsSeen: seen };
}

// A line that says what the running Node is, for error messages.
function describeTarget() {
  const t = runningTarget();
  const libc = t.libc();
  return `Node ${process.versions.node} (ABI ${t.abi}${t.napi ? `, Node-API ${process.versions.napi}` : ''}) on ` +
    `${t.platform}-${t.arch}${libc ? ` ${libc}` : ''}`;
}

// True when the package sits in a checkout of its sources rather than installed as a
// dependency (under a node_modules folder): the advice for building differs.
function inCheckout(dir = root) {
  return !path.resolve(dir).split(path.sep).includes('node_modules');
}

module.exports = { findAddon, selectPrebuild, parseTags, fits, runningTarget, describeTarget, inCheckout, BUILD_DIRS };
