#!/usr/bin/env node
'use strict';
// The package's install step: builds the native modules (DeviceDetectionHashEngineModule.node
// and the other addons binding/CMakeLists.txt defines) with the project's own CMake build
// into build/Release, leaving out the tests, benchmarks, examples and fuzz targets.
// Nothing is downloaded: the build needs cmake, make, a C++20 compiler and the Node.js
// headers on the machine (README, "Prerequisites").
//
// QVX_BUILD_JOBS sets the parallel jobs (default: the cores, at most 4).
// It does nothing when the module already loads from one of the folders index.js looks in,
// when QVX_SKIP_BUILD=1, or when it runs in the project's own checkout (npm ci at the
// project root: there the CMake presets build everything, see scripts/test.sh).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..');
const BUILD = path.join(ROOT, 'build', 'Release');
const MODULE = path.join(BUILD, 'binding', 'DeviceDetectionHashEngineModule.node');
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

function nodeHeaders() {
  const prefix = path.dirname(path.dirname(process.execPath));
  return [path.join(prefix, 'include', 'node'), '/usr/include/node'].find((d) => fs.existsSync(path.join(d, 'node.h'))) || null;
}

function inOwnCheckout() {
  const init = process.env.INIT_CWD;
  return (init && path.resolve(init) === path.resolve(ROOT)) || fs.existsSync(path.join(ROOT, '.git'));
}

// The loadable modules the binding folder defines (add_library(<name> MODULE ...)).
function addonTargets() {
  const text = fs.readFileSync(path.join(ROOT, 'binding', 'CMakeLists.txt'), 'utf8');
  const names = [...text.matchAll(/add_library\(\s*([A-Za-z0-9_]+)\s+MODULE\b/g)].map((m) => m[1]);
  return names.length ? names : ['DeviceDetectionHashEngineModule'];
}

function run(cmd, args) {
  const r = spawnSync(cmd, args, { cwd: ROOT, stdio: ['ignore', 'inherit', 'inherit'] });
  if (r.error) throw new Error(`${cmd}: ${r.error.message}`);
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} exited with status ${r.status}`);
}

function main() {
  if (process.env.QVX_SKIP_BUILD === '1') { say('QVX_SKIP_BUILD=1: the native module is not built'); return 0; }
  if (inOwnCheckout()) return 0;
  if (fs.existsSync(MODULE)) return 0;
  const missing = [];
  if (!has('cmake')) missing.push('cmake (Debian package cmake)');
  if (!has('make')) missing.push('make (Debian package make)');
  const cxx = compiler();
  if (!cxx) missing.push('a C++20 compiler (Debian package g++, version 12 or later)');
  if (!nodeHeaders()) missing.push(`the Node.js headers (Debian package libnode-dev; looked in ${path.join(path.dirname(path.dirname(process.execPath)), 'include', 'node')} and /usr/include/node)`);
  if (missing.length) {
    say(`cannot build the native module; missing:\n  ${missing.join('\n  ')}\nInstall them and run "npm rebuild quorvex-device-detection".`);
    return 1;
  }
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const jobs = String(Number(process.env.QVX_BUILD_JOBS) > 0 ? Number(process.env.QVX_BUILD_JOBS) : Math.max(1, Math.min(cores, 4)));
  say(`building the native module with cmake (${cxx}), -j${jobs}`);
  const started = Date.now();
  run('cmake', ['-S', ROOT, '-B', BUILD, '-DCMAKE_BUILD_TYPE=Release',
    '-DQVX_BUILD_TESTS=OFF', '-DQVX_BUILD_BENCH=OFF', '-DQVX_BUILD_EXAMPLES=OFF', '-DQVX_BUILD_FUZZ=OFF',
    '-DQVX_BUILD_MODULE=ON', `-DNODE_EXECUTABLE=${process.execPath}`, `-DCMAKE_CXX_COMPILER=${cxx}`]);
  run('cmake', ['--build', BUILD, '--target', ...addonTargets(), '-j', jobs]);
  if (!fs.existsSync(MODULE)) throw new Error(`the build finished without ${path.relative(ROOT, MODULE)}`);
  say(`built ${path.relative(ROOT, MODULE)} in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  return 0;
}

try {
  process.exitCode = main();
} catch (e) {
  say(e.message);
  process.exitCode = 1;
}
