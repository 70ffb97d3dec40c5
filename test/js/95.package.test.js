'use strict';
// The package as an application gets it: `npm pack` of the project (which builds the
// prebuilt addons), the tarball's file list, then `npm install --offline` of the tarball
// into a fresh application on a PATH with node, npm and a shell but no compiler, cmake or
// make. The install must run no build and npm must have no install script to warn about;
// the application then detects through DeviceDetector and the object interface. Then the
// cases without a fitting class module: the object interface explains itself, a source
// build in the installed package brings it back, and a Node of another major (installed
// from the registry's `node` package when it can be) runs DeviceDetector on the Node-API
// addon. Packing needs cmake and a compiler; the suite is skipped without them.

const { describe, before, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { tempDir } = require('./helpers');

const ROOT = path.join(__dirname, '..', '..');
const NAME = JSON.parse(fs.readFileSync(path.join(ROOT, 'package.json'), 'utf8')).name;
const has = (cmd) => spawnSync('sh', ['-c', `command -v ${cmd}`]).status === 0;
const skip = ['cmake', 'make', 'c++', 'npm'].every(has) ? false : 'cmake, make, c++ or npm is missing (npm pack builds the prebuilt addons)';
const PLATFORM = `${process.platform}-${process.arch}`;
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/26.6.1 Mobile/15E148 Safari/604.1';

// The environment of a child: no module path, build or npm settings of this checkout.
function cleanEnv(extra = {}) {
  const env = { ...process.env, QVX_BUILD_JOBS: process.env.QVX_BUILD_JOBS || '2', npm_config_audit: 'false', npm_config_fund: 'false', ...extra };
  for (const k of Object.keys(env)) {
    if (['QVX_MODULE_PATH', 'QVX_DIRECT_PATH', 'QVX_DIRECT', 'QVX_BUILD_DIR', 'INIT_CWD'].includes(k) || k.startsWith('npm_')) delete env[k];
  }
  return { ...env, npm_config_audit: 'false', npm_config_fund: 'false' };
}

function npm(args, cwd, env = cleanEnv()) {
  const r = spawnSync('npm', args, { cwd, env, encoding: 'utf8', maxBuffer: 64 << 20, timeout: 15 * 60 * 1000 });
  assert.equal(r.status, 0, `npm ${args.join(' ')} failed (${r.error ? r.error.message : r.status}):\n${r.stdout}\n${r.stderr}`);
  return r;
}

// A bin folder of links to node, npm, a shell and a few coreutils, and nothing that builds.
function bareBin(dir) {
  const bin = path.join(dir, 'bare-bin');
  fs.mkdirSync(bin);
  const which = (c) => spawnSync('sh', ['-c', `command -v ${c}`], { encoding: 'utf8' }).stdout.trim();
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  fs.symlinkSync(fs.realpathSync(which('npm')), path.join(bin, 'npm'));
  for (const c of ['sh', 'bash', 'env', 'cat', 'ls', 'mkdir', 'rm', 'cp', 'mv', 'uname']) {
    const p = which(c);
    if (p) fs.symlinkSync(p, path.join(bin, c));
  }
  return bin;
}

// Runs a CommonJS (or, with `module`, an ES module) script with `node` in the application.
function runIn(app, script, { env = cleanEnv(), module = false, node = process.execPath } = {}) {
  const args = module ? ['--input-type=module', '-e', script] : ['-e', script];
  const r = spawnSync(node, args, { cwd: app, env, encoding: 'utf8', timeout: 60000 });
  assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
  return JSON.parse(r.stdout);
}

describe('the packed tarball installed in a fresh application', { skip, timeout: 20 * 60 * 1000 }, () => {
  let dir; let info; let app; let installed; let install; let bareEnv; let installSeconds;

  before(() => {
    dir = tempDir('qvx-package-');
    const packed = npm(['pack', '--json', '--pack-destination', dir], ROOT);
    info = JSON.parse(packed.stdout.slice(packed.stdout.indexOf('[')))[0];

    app = path.join(dir, 'app');
    fs.mkdirSync(app);
    fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'an-app', version: '1.0.0', private: true }));
    bareEnv = cleanEnv({ PATH: bareBin(dir), CXX: '', CC: '' });
    const started = process.hrtime.bigint();
    install = npm(['install', '--offline', '--no-audit', '--no-fund', path.join(dir, info.filename)], app, bareEnv);
    installSeconds = Number(process.hrtime.bigint() - started) / 1e9;
    installed = path.join(app, 'node_modules', NAME);
  });

  test('the tarball holds what an application needs, the prebuilt addons and no build tree', (t) => {
    const files = info.files.map((f) => f.path);
    for (const f of ['package.json', 'index.js', 'index.mjs', 'index.d.ts', 'lib/device-detector.js', 'lib/native-lookup.js',
      'lib/middleware.js', 'lib/fastify.js', 'data/default.hash', 'LICENSE', 'NOTICE', 'README.md', 'CMakeLists.txt',
      'binding/CMakeLists.txt', 'scripts/build-native.js']) {
      assert.ok(files.includes(f), `the tarball holds ${f}`);
    }
    assert.ok(files.some((f) => f.startsWith('src/hash/') && f.endsWith('.cpp')), 'the tarball holds the native sources for a source build');
    const addons = files.filter((f) => f.endsWith('.node'));
    const classModule = `prebuilds/${PLATFORM}/DeviceDetectionHashEngineModule.abi${process.versions.modules}.glibc.node`;
    assert.ok(addons.includes(classModule), `${classModule} in ${addons.join(', ')}`);
    // DeviceDetector's addon is on Node-API: one file for every Node major.
    assert.ok(addons.includes(`prebuilds/${PLATFORM}/QuorvexDirect.napi.glibc.node`), addons.join(', '));
    assert.equal(addons.length, 2, addons.join(', '));
    assert.deepEqual(addons.filter((f) => !f.startsWith(`prebuilds/${PLATFORM}/`)), []);
    const unwanted = files.filter((f) => /^(test|bench|build|node_modules|tools|examples|docs|\.ci)\//.test(f));
    assert.deepEqual(unwanted, []);
    t.diagnostic(`tarball ${info.filename}: ${(info.size / 1e6).toFixed(2)} MB packed, ${(info.unpackedSize / 1e6).toFixed(2)} MB unpacked`);
    assert.ok(info.size < 10e6, `the tarball is ${info.size} bytes`);
  });

  test('npm install runs no build on a PATH without a compiler, and npm warns of no install script', (t) => {
    t.diagnostic(`npm install --offline of the tarball: ${installSeconds.toFixed(1)} s`);
    for (const tool of ['cmake', 'make', 'c++', 'g++', 'cc', 'gcc', 'clang++']) {
      assert.notEqual(spawnSync('sh', ['-c', `command -v ${tool}`], { env: bareEnv }).status, 0, `${tool} is not on the bare PATH`);
    }
    const manifest = JSON.parse(fs.readFileSync(path.join(installed, 'package.json'), 'utf8'));
    assert.deepEqual(['preinstall', 'install', 'postinstall'].filter((s) => manifest.scripts && manifest.scripts[s]), []);
    assert.doesNotMatch(install.stderr, /install-scripts|install script/i);
    assert.ok(!fs.existsSync(path.join(installed, 'build')), 'nothing was built');
  });

  test('the application detects through DeviceDetector, the middleware, the object interface and an import', () => {
    const device = runIn(app, `
      const http = require('node:http');
      const qvx = require(${JSON.stringify(NAME)});
      const detector = new qvx.DeviceDetector();
      const mw = qvx.middleware({ detector });
      const config = new qvx.ConfigHashSwig();
      const engine = new qvx.EngineHashSwig(require.resolve(${JSON.stringify(`${NAME}/package.json`)}).replace(/package\\.json$/, 'data/default.hash'),
        config, new qvx.RequiredPropertiesConfigSwig());
      const evidence = new qvx.EvidenceDeviceDetectionSwig();
      evidence.set('header.user-agent', ${JSON.stringify(IPHONE)});
      const objectPlatform = engine.process(evidence).getValueAsString('PlatformName').getValue();
      const server = http.createServer((req, res) => { mw(req, res, () => res.end(JSON.stringify({ ...req.device, objectPlatform, direct: detector.direct }))); });
      server.listen(0, '127.0.0.1', async () => {
        const r = await fetch('http://127.0.0.1:' + server.address().port + '/', { headers: { 'User-Agent': ${JSON.stringify(IPHONE)} } });
        process.stdout.write(await r.text());
        server.close();
      });`, { env: bareEnv });
    assert.equal(device.PlatformName, 'iOS');
    assert.equal(device.DeviceType, 'SmartPhone');
    assert.match(device.deviceId, /^\d+(-\d+)+$/);
    assert.equal(device.objectPlatform, 'iOS');
    assert.equal(device.direct, true, 'DeviceDetector runs on the prebuilt QuorvexDirect');

    const esm = runIn(app, `
      import { DeviceDetector, middleware, fastifyPlugin } from ${JSON.stringify(NAME)};
      const d = new DeviceDetector();
      process.stdout.write(JSON.stringify([d.detect({ 'user-agent': 'Googlebot/2.1 (+http://www.google.com/bot.html)' }).IsCrawler, typeof middleware, typeof fastifyPlugin]));`,
    { env: bareEnv, module: true });
    assert.deepEqual(esm, [true, 'function', 'function']);
  });

  test('without a fitting class module the object interface says why and how to build; a source build brings it back', () => {
    const dirOf = path.join(installed, 'prebuilds', PLATFORM);
    const shipped = fs.readdirSync(dirOf).find((f) => f.startsWith('DeviceDetectionHashEngineModule.'));
    // The shipped file renamed as if for another Node.
    fs.renameSync(path.join(dirOf, shipped), path.join(dirOf, 'DeviceDetectionHashEngineModule.abi1.glibc.node'));
    const probe = `
      const qvx = require(${JSON.stringify(NAME)});
      const out = { classes: Object.keys(qvx).length, error: qvx.objectInterfaceError && qvx.objectInterfaceError.message };
      try { new qvx.ConfigHashSwig(); } catch (e) { out.thrown = e.message; }
      const d = new qvx.DeviceDetector();
      out.detected = [d.direct, d.detect({ 'user-agent': ${JSON.stringify(IPHONE)} }).PlatformName];
      process.stdout.write(JSON.stringify(out));`;
    const missing = runIn(app, probe, { env: bareEnv });
    assert.equal(missing.classes, 34);
    assert.deepEqual(missing.detected, [true, 'iOS'], 'DeviceDetector works without the class module');
    assert.equal(missing.thrown, missing.error);
    assert.match(missing.error, new RegExp(`not available for Node ${process.versions.node} \\(ABI ${process.versions.modules}`));
    assert.match(missing.error, /for other Nodes \(DeviceDetectionHashEngineModule\.abi1\.glibc\.node\)/);
    assert.match(missing.error, /"npm explore quorvex-device-detection -- npm run build-native"/);
    assert.doesNotMatch(missing.error, /cmake --preset/);

    // The source build, with the machine's full PATH, writes the tagged file the loader takes.
    npm(['explore', NAME, '--', 'npm', 'run', 'build-native'], app);
    assert.ok(fs.existsSync(path.join(dirOf, shipped)), `the source build wrote ${shipped}`);
    const rebuilt = runIn(app, probe, { env: bareEnv });
    assert.deepEqual(rebuilt, { classes: 34, error: null, detected: [true, 'iOS'] });
  });

  test('a Node of another major runs DeviceDetector on the Node-API addon', async (t) => {
    const major = Number(process.versions.node.split('.')[0]) === 22 ? 24 : 22;
    // Installed once per checkout (build/ is its scratch space): a Node binary is large and
    // the registry may be out of reach.
    const home = path.join(ROOT, 'build', `node-${major}`);
    const node = path.join(home, 'node_modules', 'node', 'bin', 'node');
    if (spawnSync(node, ['-v']).status !== 0) {
      fs.mkdirSync(home, { recursive: true });
      fs.writeFileSync(path.join(home, 'package.json'), JSON.stringify({ name: 'node-home', version: '1.0.0', private: true }));
      const r = spawnSync('npm', ['install', '--no-audit', '--no-fund', '--no-save', `node@${major}`], { cwd: home, env: cleanEnv(), encoding: 'utf8', timeout: 5 * 60 * 1000 });
      if (r.status !== 0 || !fs.existsSync(node)) { t.skip(`node@${major} could not be installed from the registry: ${(r.stderr || String(r.error)).trim().split('\n').pop()}`); return; }
    }
    const out = runIn(app, `
      const qvx = require(${JSON.stringify(NAME)});
      const d = new qvx.DeviceDetector();
      const r = d.detect({ 'user-agent': ${JSON.stringify(IPHONE)} });
      process.stdout.write(JSON.stringify({ version: process.versions.node, direct: d.direct, platform: r.PlatformName,
        type: r.DeviceType, objectInterface: qvx.objectInterfaceError ? qvx.objectInterfaceError.message : null }));`,
    { env: cleanEnv({ PATH: `${path.dirname(node)}${path.delimiter}${process.env.PATH}` }), node });
    t.diagnostic(`Node ${out.version}`);
    assert.equal(Number(out.version.split('.')[0]), major);
    assert.deepEqual([out.direct, out.platform, out.type], [true, 'iOS', 'SmartPhone']);
    assert.match(out.objectInterface, /DeviceDetectionHashEngineModule\.node is not available for Node/);
  });
});
