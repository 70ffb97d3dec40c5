'use strict';
// The package as an application gets it: `npm pack` of the project, the tarball's file
// list (what an application needs, no tests, benchmarks or build trees), then
// `npm install --offline` of the tarball into a fresh application, whose install step
// builds the native module with CMake, and a request detected there with
// `new DeviceDetector()` on the bundled default data. Slow (one CMake build of the
// module); skipped where cmake or a compiler is missing.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { tempDir } = require('./helpers');

const ROOT = path.join(__dirname, '..', '..');
const has = (cmd) => spawnSync('sh', ['-c', `command -v ${cmd}`]).status === 0;
const skip = ['cmake', 'make', 'c++', 'npm'].every(has) ? false : 'cmake, make, c++ or npm is missing';

// The environment of the child npm: no module path or build settings of this checkout.
function cleanEnv() {
  const env = { ...process.env, QVX_BUILD_JOBS: process.env.QVX_BUILD_JOBS || '2', npm_config_audit: 'false', npm_config_fund: 'false' };
  for (const k of Object.keys(env)) if (k === 'QVX_MODULE_PATH' || k === 'QVX_SKIP_BUILD' || k.startsWith('npm_package_') || k === 'INIT_CWD') delete env[k];
  return env;
}

function npm(args, cwd) {
  const r = spawnSync('npm', args, { cwd, env: cleanEnv(), encoding: 'utf8', maxBuffer: 64 << 20, timeout: 15 * 60 * 1000 });
  assert.equal(r.status, 0, `npm ${args.join(' ')} failed (${r.error ? r.error.message : r.status}):\n${r.stdout}\n${r.stderr}`);
  return r;
}

test('npm pack, npm install of the tarball in a fresh application, a request detected there', { skip, timeout: 20 * 60 * 1000 }, () => {
  const dir = tempDir('qvx-package-');
  const packed = npm(['pack', '--json', '--pack-destination', dir], ROOT);
  const info = JSON.parse(packed.stdout.slice(packed.stdout.indexOf('[')))[0];
  const files = info.files.map((f) => f.path);
  for (const f of ['package.json', 'index.js', 'index.mjs', 'index.d.ts', 'lib/device-detector.js', 'lib/middleware.js', 'lib/fastify.js',
    'data/default.hash', 'LICENSE', 'NOTICE', 'README.md', 'CMakeLists.txt', 'binding/CMakeLists.txt', 'scripts/install.js']) {
    assert.ok(files.includes(f), `the tarball holds ${f}`);
  }
  assert.ok(files.some((f) => f.startsWith('src/hash/') && f.endsWith('.cpp')), 'the tarball holds the native sources');
  const unwanted = files.filter((f) => /^(test|bench|build|node_modules|tools|examples|docs|\.ci)\//.test(f) || f.endsWith('.node'));
  assert.deepEqual(unwanted, []);
  const manifest = JSON.parse(fs.readFileSync(path.join(ROOT, 'package.json'), 'utf8'));
  assert.equal(manifest.license, 'MIT');
  assert.equal(manifest.private, undefined);

  const app = path.join(dir, 'app');
  fs.mkdirSync(app);
  fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'an-app', version: '1.0.0', private: true }));
  npm(['install', '--offline', '--no-audit', '--no-fund', path.join(dir, info.filename)], app);
  const installed = path.join(app, 'node_modules', manifest.name);
  assert.ok(fs.existsSync(path.join(installed, 'build', 'Release', 'binding', 'DeviceDetectionHashEngineModule.node')), 'the install step built the module');
  assert.ok(!fs.existsSync(path.join(installed, 'build', 'Release', 'quorvex-tests')), 'no test program was built');

  const script = `
    const http = require('node:http');
    const { DeviceDetector, middleware } = require(${JSON.stringify(manifest.name)});
    const detector = new DeviceDetector();
    const mw = middleware({ detector });
    const server = http.createServer((req, res) => { mw(req, res, () => res.end(JSON.stringify(req.device))); });
    server.listen(0, '127.0.0.1', async () => {
      const r = await fetch('http://127.0.0.1:' + server.address().port + '/', { headers: { 'User-Agent':
        'Mozilla/5.0 (iPhone; CPU iPhone OS 18_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/26.6.1 Mobile/15E148 Safari/604.1' } });
      process.stdout.write(await r.text());
      server.close();
    });`;
  const env = cleanEnv();
  const r = spawnSync(process.execPath, ['-e', script], { cwd: app, env, encoding: 'utf8', timeout: 60000 });
  assert.equal(r.status, 0, r.stderr);
  const device = JSON.parse(r.stdout);
  assert.equal(device.PlatformName, 'iOS');
  assert.equal(device.DeviceType, 'SmartPhone');
  assert.match(device.deviceId, /^\d+(-\d+)+$/);

  const esm = spawnSync(process.execPath, ['--input-type=module', '-e', `
    import { DeviceDetector, middleware, fastifyPlugin } from ${JSON.stringify(manifest.name)};
    const d = new DeviceDetector();
    process.stdout.write(JSON.stringify([d.detect({ 'user-agent': 'Googlebot/2.1 (+http://www.google.com/bot.html)' }).IsCrawler, typeof middleware, typeof fastifyPlugin]));`],
  { cwd: app, env, encoding: 'utf8', timeout: 60000 });
  assert.equal(esm.status, 0, esm.stderr);
  assert.deepEqual(JSON.parse(esm.stdout), [true, 'function', 'function']);
});
