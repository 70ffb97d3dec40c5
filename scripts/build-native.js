#!/usr/bin/env node
'use strict';
// Builds the native addons from source (DeviceDetectionHashEngineModule.node, QuorvexDirect.node
// and any other add_library(... MODULE) of binding/CMakeLists.txt) with the project's CMake
// build in build/native, without tests, benchmarks, examples or fuzz targets, and puts them
// where the package loads them from: prebuilds/<platform>-<arch>/<name>.<tags>.node, tagged
// `abi<N>` for a module on the V8 API (N of the Node.js headers built against) or `napi` for
// a Node-API one, and with the C library (`glibc`, `musl`). The C++ runtime is linked in statically, so a file
// built here runs where the C library is as new as this machine's.
//
// Two callers: `npm pack` (scripts/prepack.js, with --clean: the package's prebuilt files),
// and an application whose Node fits no prebuilt file (`npm run build-native` in the
// installed package, see README, "Depending on the package"). It is not an install script
// on purpose: npm runs nothing when the package is installed.
//
// Nothing is downloaded: the machine needs cmake, make, a C++20 compiler and the Node.js
// headers. QVX_BUILD_JOBS sets the parallel jobs (default: the cores, at most 4).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { runningTarget, parseTags, fits } = require('../lib/native-lookup');

const ROOT = path.join(__dirname, '..');
const BUILD = path.join(ROOT, 'build', 'native');
const PREBUILDS = path.join(ROOT, 'prebuilds');
const say = (m) => process.stderr.write(`quorvex-device-detection: ${m}\n`);

function has(cmd, args = ['--version']) {
  const r = spawnSync(cmd, args, { stdio: 'ignore' });
  return !r.error && r.status === 0;
}

// The first C++ compiler found: $CXX, then c++, g++, clang++.
function compiler() {
  for (const c of [process.env.CXX, 'c++', 'g++', 'clang++']) if (c && has(c)) return c;
  return null;
}

function nodeHeaderDirs() {
  return [path.join(path.dirname(path.dirname(process.execPath)), 'include', 'node'), '/usr/include/node'];
}

// The Node.js headers the CMake build takes (binding/CMakeLists.txt looks in the same order).
function nodeHeaders() {
  return nodeHeaderDirs().find((d) => fs.existsSync(path.join(d, 'node.h'))) || null;
}

// The ABI and version of the headers in `dir` (node_version.h). A module on the V8 API is
// built for the headers' ABI, which need not be the running Node's.
function headersVersion(dir) {
  const text = fs.readFileSync(path.join(dir, 'node_version.h'), 'utf8');
  const def = (n) => (text.match(new RegExp(`#define ${n} (\\d+)\\s*$`, 'm')) || [])[1];
  return { abi: def('NODE_MODULE_VERSION'), version: ['NODE_MAJOR_VERSION', 'NODE_MINOR_VERSION', 'NODE_PATCH_VERSION'].map(def).join('.') };
}

// What the build lacks on this machine, as lines naming each piece.
function missingPrerequisites() {
  const missing = [];
  if (!has('cmake')) missing.push('cmake (Debian package cmake)');
  if (!has('make')) missing.push('make (Debian package make)');
  if (!compiler()) missing.push('a C++20 compiler (Debian package g++, version 12 or later)');
  if (!nodeHeaders()) missing.push(`the Node.js headers (Debian package libnode-dev; looked in ${nodeHeaderDirs().join(' and ')})`);
  return missing;
}

// The loadable modules the binding folder defines (add_library(<name> MODULE ...)).
function addonTargets() {
  const text = fs.readFileSync(path.join(ROOT, 'binding', 'CMakeLists.txt'), 'utf8');
  const names = [...text.matchAll(/add_library\(\s*([A-Za-z0-9_]+)\s+MODULE\b/g)].map((m) => m[1]);
  return names.length ? names : ['DeviceDetectionHashEngineModule'];
}

// The API tag of a built addon. A module on the V8 API imports V8's C++ symbols (their
// mangled names start "_ZN2v8") and is bound to one ABI; a Node-API module imports only
// "napi_" functions and serves every Node with Node-API.
function apiTag(file, abi) {
  const bytes = fs.readFileSync(file);
  if (bytes.includes('_ZN2v8')) return `abi${abi}`;
  if (bytes.includes('napi_')) return 'napi';
  throw new Error(`${path.basename(file)} uses neither the V8 API nor Node-API`);
}

function run(cmd, args) {
  // The build's log goes to standard error: standard output stays for what npm prints (npm pack --json).
  const r = spawnSync(cmd, args, { cwd: ROOT, stdio: ['ignore', 2, 2] });
  if (r.error) throw new Error(`${cmd}: ${r.error.message}`);
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} exited with status ${r.status}`);
}

// Builds every addon and writes the tagged files; with `clean`, the folder of this
// platform is emptied of the addons' files first (so a pack carries no stale one).
// Returns the paths written.
// Runs fn() holding the build folder's lock, so that two builds at once (two packs, a pack
// beside a test) never share a half-configured folder: a second build waits for the first.
// A lock whose process is gone is taken over. Returns what fn returns.
function withBuildLock(fn) {
  const lock = `${BUILD}.lock`;
  fs.mkdirSync(path.dirname(lock), { recursive: true });
  const pause = new Int32Array(new SharedArrayBuffer(4));
  const deadline = Date.now() + 15 * 60 * 1000;
  for (let said = false; ;) {
    try {
      fs.mkdirSync(lock);
      fs.writeFileSync(path.join(lock, 'pid'), String(process.pid));
      break;
    } catch (e) {
      if (e.code !== 'EEXIST') throw e;
    }
    let owner = NaN;
    try { owner = Number(fs.readFileSync(path.join(lock, 'pid'), 'utf8')); } catch { /* being written or removed */ }
    let alive = true;
    if (Number.isInteger(owner) && owner > 0) {
      try { process.kill(owner, 0); } catch (e) { alive = e.code === 'EPERM'; }
    }
    if (!alive) { fs.rmSync(lock, { recursive: true, force: true }); continue; }
    if (Date.now() > deadline) throw new Error(`another build holds ${path.relative(ROOT, lock)} (process ${owner}); remove it if no build runs`);
    if (!said) { say(`waiting for the build that holds ${path.relative(ROOT, lock)}`); said = true; }
    Atomics.wait(pause, 0, 0, 200);
  }
  try {
    return fn();
  } finally {
    fs.rmSync(lock, { recursive: true, force: true });
  }
}

function buildNative(options = {}) {
  return withBuildLock(() => buildNativeLocked(options));
}

function buildNativeLocked({ clean = false } = {}) {
  const missing = missingPrerequisites();
  if (missing.length) {
    throw new Error(`cannot build the native addons; missing:\n  ${missing.join('\n  ')}\n` +
      'Install them and run the build again.');
  }
  const cxx = compiler();
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const jobs = String(Number(process.env.QVX_BUILD_JOBS) > 0 ? Number(process.env.QVX_BUILD_JOBS) : Math.max(1, Math.min(cores, 4)));
  const targets = addonTargets();
  say(`building ${targets.join(', ')} with cmake (${cxx}), -j${jobs}`);
  const started = Date.now();
  run('cmake', ['-S', ROOT, '-B', BUILD, '-DCMAKE_BUILD_TYPE=Release',
    '-DQVX_BUILD_TESTS=OFF', '-DQVX_BUILD_BENCH=OFF', '-DQVX_BUILD_EXAMPLES=OFF', '-DQVX_BUILD_FUZZ=OFF',
    '-DQVX_BUILD_MODULE=ON', '-DQVX_STATIC_RUNTIME=ON', `-DNODE_EXECUTABLE=${process.execPath}`, `-DCMAKE_CXX_COMPILER=${cxx}`]);
  run('cmake', ['--build', BUILD, '--target', ...targets, '-j', jobs]);

  const target = runningTarget();
  const libc = target.libc();
  const headers = headersVersion(nodeHeaders());
  const dir = path.join(PREBUILDS, `${target.platform}-${target.arch}`);
  fs.mkdirSync(dir, { recursive: true });
  const written = [];
  for (const t of targets) {
    const built = path.join(BUILD, 'binding', `${t}.node`);
    if (!fs.existsSync(built)) throw new Error(`the build finished without ${path.relative(ROOT, built)}`);
    const tags = [apiTag(built, headers.abi), libc].filter(Boolean).join('.');
    const out = path.join(dir, `${t}.${tags}.node`);
    // A new file renamed over the old one: a process that has the old one loaded keeps it.
    const tmp = `${out}.${process.pid}.tmp`;
    fs.copyFileSync(built, tmp);
    if (has('strip', ['--version'])) spawnSync('strip', ['--strip-unneeded', tmp], { stdio: 'ignore' });
    fs.renameSync(tmp, out);
    written.push(out);
    // Another file of this addon that fits the running Node would compete with the new one
    // (the V8-API file of an addon now on Node-API, say): the new build supersedes it.
    for (const f of fs.readdirSync(dir)) {
      const other = parseTags(f, t);
      if (other && f !== path.basename(out) && fits(other, target)) fs.rmSync(path.join(dir, f));
    }
  }
  // Only after the new files are in place: a pack reading the folder meanwhile always finds
  // an addon of each target.
  if (clean) {
    const kept = new Set(written.map((f) => path.basename(f)));
    for (const f of fs.readdirSync(dir)) if (!kept.has(f) && targets.some((t) => f.startsWith(`${t}.`))) fs.rmSync(path.join(dir, f));
  }
  say(`built ${written.map((f) => path.relative(ROOT, f)).join(', ')} in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  const foreign = written.filter((f) => /\.abi\d+\./.test(path.basename(f)) && headers.abi !== target.abi);
  if (foreign.length) {
    throw new Error(`${foreign.map((f) => path.basename(f)).join(', ')} ${foreign.length > 1 ? 'are' : 'is'} built on the V8 API of the ` +
      `Node.js headers in ${nodeHeaders()} (Node ${headers.version}, ABI ${headers.abi}), which is not the running Node ` +
      `${process.versions.node} (ABI ${target.abi}); ${foreign.length > 1 ? 'they serve' : 'it serves'} Node ${headers.version.split('.')[0]} only. Install the headers ` +
      `of Node ${process.versions.node} in ${nodeHeaderDirs()[0]} and build again.`);
  }
  return written;
}

module.exports = { buildNative, missingPrerequisites, apiTag, headersVersion };

if (require.main === module) {
  try {
    buildNative({ clean: process.argv.includes('--clean') });
  } catch (e) {
    say(e.message);
    process.exitCode = 1;
  }
}
