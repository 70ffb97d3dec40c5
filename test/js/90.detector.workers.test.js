'use strict';
// DeviceDetector in worker threads: each thread its own detector on one shared file,
// reloads inside a worker, and workers ended while detectors are alive.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { loadModule, root, modulePath } = require('./module-helpers');

const { DeviceDetector } = loadModule();
const defaultData = path.join(root, 'data', 'default.hash');
const skip = !fs.existsSync(defaultData) && 'the default data is not built';

const script = `
  const { parentPort, workerData } = require('node:worker_threads');
  process.env.QVX_MODULE_PATH = workerData.modulePath;
  const { DeviceDetector } = require(workerData.root);
  const d = new DeviceDetector({ properties: ['DeviceType', 'BrowserName', 'PlatformName'] });
  const ids = [];
  for (let round = 0; round < workerData.rounds; round++) {
    for (const ua of workerData.uas) {
      const r = d.detect({ 'user-agent': ua });
      if (round === 0) ids.push(r.deviceId + '|' + r.BrowserName);
    }
    if (workerData.reload) d.reload();
    if (workerData.spin && round === 1) parentPort.postMessage({ started: true });
  }
  parentPort.postMessage({ ids, direct: d.direct });
`;

function run(workerData) {
  return new Worker(script, { eval: true, workerData: { root, modulePath, ...workerData } });
}

test('workers detect on their own detectors like the main thread, reloads included', { skip }, async () => {
  const uas = require('../../bench/user-agents').benchUserAgents().slice(0, 300);
  const d = new DeviceDetector({ properties: ['DeviceType', 'BrowserName', 'PlatformName'] });
  const expected = uas.map((ua) => { const r = d.detect({ 'user-agent': ua }); return `${r.deviceId}|${r.BrowserName}`; });

  // One worker to end while it detects: its detectors go with it.
  const doomed = run({ uas, rounds: 1000, spin: true });
  const started = new Promise((resolve, reject) => {
    doomed.on('message', (msg) => { if (msg.started) resolve(); });
    doomed.on('error', reject);
  });

  const results = await Promise.all([0, 1, 2].map((i) => new Promise((resolve, reject) => {
    const w = run({ uas, rounds: 3, reload: i === 1 });
    w.on('message', resolve);
    w.on('error', reject);
  })));
  for (const r of results) {
    assert.equal(r.direct, d.direct);
    assert.deepEqual(r.ids, expected);
  }
  await started;
  await doomed.terminate();
  // The main thread's detector is unaffected.
  assert.equal(`${d.detect({ 'user-agent': uas[0] }).deviceId}|${d.detect({ 'user-agent': uas[0] }).BrowserName}`, expected[0]);
});
