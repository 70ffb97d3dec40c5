'use strict';
// The command quorvex-detect as an application gets it: the packed tarball installed into
// a fresh application (as in 95.package.test.js), then `npx quorvex-detect` there, with
// requests on standard input and in files. Slow (a pack and an install); skipped where
// npm, or what the install step needs to build the module, is missing.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { tempDir } = require('./helpers');

const ROOT = path.join(__dirname, '..', '..');
const has = (cmd) => spawnSync('sh', ['-c', `command -v ${cmd}`]).status === 0;
const skip = ['cmake', 'make', 'c++', 'npm', 'npx'].every(has) ? false : 'cmake, make, c++, npm or npx is missing';

const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/26.6.1 Mobile/15E148 Safari/604.1';
const GOOGLEBOT = 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)';
const ANDROID = 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile Safari/537.36';

// The environment of the child npm: no module path or build settings of this checkout.
function cleanEnv() {
  const env = { ...process.env, QVX_BUILD_JOBS: process.env.QVX_BUILD_JOBS || '2', npm_config_audit: 'false', npm_config_fund: 'false' };
  for (const k of Object.keys(env)) {
    if (['QVX_MODULE_PATH', 'QVX_DIRECT_PATH', 'QVX_SKIP_BUILD', 'INIT_CWD'].includes(k) || k.startsWith('npm_package_') ||
      k.startsWith('npm_lifecycle_')) delete env[k];
  }
  return env;
}

function npm(args, cwd, input, command = 'npm') {
  const r = spawnSync(command, args, { cwd, env: cleanEnv(), input, encoding: 'utf8', maxBuffer: 64 << 20, timeout: 15 * 60 * 1000 });
  assert.ok(r.status !== null, `${command} ${args.join(' ')}: ${r.error ? r.error.message : r.signal}`);
  return r;
}

const objects = (text) => text.trim().split('\n').map((l) => JSON.parse(l));

test('npx quorvex-detect in an application that installed the tarball', { skip, timeout: 20 * 60 * 1000 }, () => {
  const dir = tempDir('qvx-cli-');
  const packed = npm(['pack', '--json', '--pack-destination', dir], ROOT);
  assert.equal(packed.status, 0, packed.stderr);
  const info = JSON.parse(packed.stdout.slice(packed.stdout.indexOf('[')))[0];
  assert.ok(info.files.some((f) => f.path === 'bin/quorvex-detect.js'), 'the tarball holds the command');

  const app = path.join(dir, 'app');
  fs.mkdirSync(app);
  fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'an-app', version: '1.0.0', private: true }));
  const installed = npm(['install', '--offline', '--no-audit', '--no-fund', path.join(dir, info.filename)], app);
  assert.equal(installed.status, 0, installed.stdout + installed.stderr);
  // npx finds the command among the application's packages (--no: never from a registry).
  const cli = (args, input) => npm(['--offline', '--no', '--', 'quorvex-detect', ...args], app, input, 'npx');

  const help = cli(['--help']);
  assert.equal(help.status, 0, help.stderr);
  for (const option of ['--properties', '--data', '--threads', '--help']) assert.ok(help.stdout.includes(option), option);

  // Standard input: a User-Agent line, a blank line, a JSON line of headers.
  const lines = `${IPHONE}\n\n${JSON.stringify({ 'User-Agent': ANDROID, 'sec-ch-ua-platform': '"Android"' })}\n${GOOGLEBOT}\n`;
  const out = cli(['--properties', 'devicetype,PlatformName,IsCrawler,HardwareName', '--device-id'], lines);
  assert.equal(out.status, 0, out.stderr);
  const got = objects(out.stdout);
  assert.equal(got.length, 3);
  assert.deepEqual(Object.keys(got[0]), ['DeviceType', 'PlatformName', 'IsCrawler', 'HardwareName', 'deviceId']);
  assert.deepEqual([got[0].DeviceType, got[0].PlatformName, got[0].IsCrawler], ['SmartPhone', 'iOS', false]);
  assert.ok(Array.isArray(got[0].HardwareName));
  assert.equal(got[1].PlatformName, 'Android');
  assert.equal(got[2].IsCrawler, true);
  assert.match(got[2].deviceId, /^\d+(-\d+)+$/);

  // Files, in order, the same on worker threads; --data names a data file.
  const a = path.join(dir, 'a.txt');
  const b = path.join(dir, 'b.txt');
  fs.writeFileSync(a, `${IPHONE}\n${GOOGLEBOT}`);
  fs.writeFileSync(b, `${ANDROID}\r\n`);
  const data = path.join(app, 'node_modules', 'quorvex-device-detection', 'data', 'default.hash');
  const fromFiles = cli(['--data', data, a, b]);
  assert.equal(fromFiles.status, 0, fromFiles.stderr);
  assert.deepEqual(objects(fromFiles.stdout).map((o) => o.PlatformName), ['iOS', null, 'Android']);
  const threaded = cli(['--threads', '2', a, b]);
  assert.equal(threaded.status, 0, threaded.stderr);
  assert.equal(threaded.stdout, fromFiles.stdout);
  assert.match(threaded.stderr, /3 requests in [\d.]+ s/);

  // Mistakes are refused with a message and a status.
  for (const [args, status, message] of [
    [['--properties', 'DeviceTyp'], 1, /no property "DeviceTyp"/],
    [['--data', dir], 1, /is a directory/],
    [['--threads', 'many'], 2, /--threads takes a whole number/],
    [['--frobnicate'], 2, /unknown option --frobnicate/],
    [[path.join(dir, 'none.txt')], 2, /none\.txt does not exist/],
  ]) {
    const r = cli(args, '');
    assert.equal(r.status, status, `${args.join(' ')}: ${r.stderr}`);
    assert.match(r.stderr, message);
  }
});
