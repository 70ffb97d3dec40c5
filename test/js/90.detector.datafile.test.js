'use strict';
// A path that names no data file: each kind gets its own message naming the path, at
// construction and at reload (which keeps the old data), before the engine opens it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { loadModule, root, fixturePath, hasFixture } = require('./module-helpers');
const { tempDir } = require('./helpers');

const { DeviceDetector } = loadModule();
const skip = !hasFixture() && 'the fixtures are not built';
const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';

test('a directory, an empty file, a missing file and a FIFO are refused with their own message', { skip }, () => {
  const dir = tempDir('qvx-datafile-');
  const empty = path.join(dir, 'empty.hash');
  fs.writeFileSync(empty, '');
  const fifo = path.join(dir, 'fifo.hash');
  const madeFifo = spawnSync('mkfifo', [fifo]).status === 0;
  const cases = [
    [dir, 'it is a directory, not a file'],
    [empty, 'it is empty'],
    [path.join(dir, 'missing.hash'), 'it does not exist'],
    [path.join(empty, 'below-a-file.hash'), 'it does not exist'],
    ...(madeFifo ? [[fifo, 'it is not a regular file']] : []),
  ];
  const d = new DeviceDetector({ dataFile: fixturePath(), preset: 'LowMemory' });
  const want = d.detect(iPhone).deviceId;
  for (const [file, why] of cases) {
    const message = `DeviceDetector: the data file ${file} was refused: ${why}`;
    assert.throws(() => new DeviceDetector({ dataFile: file }), { message });
    assert.throws(() => d.reload(file), { message });
    assert.equal(d.detect(iPhone).deviceId, want, `${why}: the old data still serves`);
  }
});

// Root reads any file whatever its mode, so as root the check runs in a child that has
// given up root for the nobody user.
test('a file without read permission is refused as unreadable', { skip }, (t) => {
  const dir = tempDir('qvx-datafile-');
  fs.chmodSync(dir, 0o755);
  const file = path.join(dir, 'locked.hash');
  fs.copyFileSync(fixturePath(), file);
  fs.chmodSync(file, 0o000);
  const script = `
    if (process.getuid() === 0) { process.setgid(65534); process.setuid(65534); }
    const { DeviceDetector } = require(${JSON.stringify(path.join(root, 'lib', 'device-detector.js'))});
    try { new DeviceDetector({ dataFile: ${JSON.stringify(file)} }); console.log('loaded'); } catch (e) { console.log(e.message); }`;
  const run = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', env: { ...process.env } });
  if (/EACCES|EPERM|Cannot find module/.test(run.stderr)) {
    // The project lies where the nobody user cannot read it.
    t.skip(`the child cannot load the module: ${run.stderr.split('\n')[0]}`);
    return;
  }
  assert.equal(run.stdout.trim(), `DeviceDetector: the data file ${file} was refused: it cannot be read (permission denied)`,
    run.stderr);
});
