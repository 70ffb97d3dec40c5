'use strict';
// DeviceDetector reloads: on demand from files and images, refused files leaving the old
// data serving, and watching the data file for a replacement renamed onto it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { once } = require('node:events');
const { loadModule, fixturePath, hasFixture } = require('./module-helpers');
const { tempDir } = require('./helpers');

const { DeviceDetector } = loadModule();
const skip = (!hasFixture() || !hasFixture('tiny') || !hasFixture('headers')) && 'the fixtures are not built';

const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';
const options = { properties: ['IsMobile', 'HardwareName'], performanceGraph: true, predictiveGraph: true };
const request = { 'user-agent': iPhone };

// The requested values and the device id of a result.
const pick = ({ IsMobile, HardwareName, deviceId }) => ({ IsMobile, HardwareName, deviceId });

// What a fresh detector on the file gives, to compare a reloaded one with.
function freshResult(file) {
  return pick(new DeviceDetector({ ...options, dataFile: file }).detect(request));
}

for (const direct of [true, false]) {
  test(`reload accepts files and images and refuses damaged ones, old data serving (${direct ? 'direct' : 'object interface'})`, { skip }, () => {
    if (!direct) process.env.QVX_DIRECT = '0';
    let d;
    try { d = new DeviceDetector({ ...options, dataFile: fixturePath() }); } finally { delete process.env.QVX_DIRECT; }
    assert.equal(d.direct, direct);
    const basic = d.detect(request);
    const events = [];
    d.on('reload', (info) => events.push(info));

    const info = d.reload(fixturePath('tiny'));
    assert.equal(info.product, 'Quorvex Tiny');
    assert.equal(info.source, fixturePath('tiny'));
    assert.ok(info.published instanceof Date);
    assert.deepEqual(events, [info]);
    const tiny = d.detect(request);
    assert.deepEqual(pick(tiny), freshResult(fixturePath('tiny')));
    assert.notDeepEqual(tiny, basic);
    assert.equal(basic.HardwareName.length > 0, true, 'results from before stay as they were');

    const bytes = fs.readFileSync(fixturePath());
    const refusals = [
      ['/nonexistent/data.hash', /data file \/nonexistent\/data.hash was refused/],
      [fixturePath('headers'), /headers\.hash was refused: it has no HardwareName/],
      [bytes.subarray(0, bytes.length - 7), /data image was refused/],
      [Buffer.from('not a data file at all'), /data image was refused/],
      [42, TypeError],
    ];
    for (const [source, error] of refusals) {
      assert.throws(() => d.reload(source), error);
      assert.deepEqual(d.detect(request), tiny, 'the old data goes on serving');
    }
    assert.equal(events.length, 1);

    d.reload(new Uint8Array(bytes));
    assert.deepEqual(d.detect(request).HardwareName, basic.HardwareName);
    d.reload(); // from the detector's own file, the basic fixture
    assert.deepEqual(d.detect(request).HardwareName, basic.HardwareName);
    assert.equal(events.length, 3);

    const fromImage = new DeviceDetector({ ...options, data: bytes });
    assert.throws(() => fromImage.reload(), /needs a file or data/);
  });
}

// What a detector knows of its data beside the values: the headers it reads, the hints
// it asks for and the components its explanations name.
function learnt(d) {
  return { headerNames: d.headerNames, hintHeaders: d.hintHeaders, components: d.explain(request).components.map((c) => c.name) };
}

for (const direct of [true, false]) {
  test(`reload takes the headers, hints and components of the new data, and keeps them for data alike (${direct ? 'direct' : 'object interface'})`, { skip }, () => {
    const open = (name) => {
      if (!direct) process.env.QVX_DIRECT = '0';
      try { return new DeviceDetector({ properties: ['IsMobile'], dataFile: fixturePath(name) }); } finally { delete process.env.QVX_DIRECT; }
    };
    const d = open('tiny');
    assert.equal(d.direct, direct);
    // headers and the basic fixture differ from tiny and from each other in all three.
    for (const name of ['headers', 'headers', undefined, 'tiny', undefined]) {
      d.reload(fixturePath(name));
      assert.deepEqual(learnt(d), learnt(open(name)), `after a reload to ${name || 'basic'}`);
    }
  });
}

test('watch: a file renamed onto the data file is loaded; a damaged one is refused', { skip }, async () => {
  const dir = tempDir();
  const file = path.join(dir, 'device.hash');
  fs.copyFileSync(fixturePath(), file);
  const d = new DeviceDetector({ ...options, dataFile: file, watch: { debounce: 20 } });
  const basic = d.detect(request);
  // The watcher does not keep the process alive on its own; a server would.
  const alive = setInterval(() => {}, 1000);
  try {
    // Replaced the way deployments do it: written beside, then renamed onto the file.
    fs.copyFileSync(fixturePath('tiny'), path.join(dir, 'next.tmp'));
    const reloaded = once(d, 'reload');
    fs.renameSync(path.join(dir, 'next.tmp'), file);
    const [info] = await reloaded;
    assert.equal(info.source, file);
    assert.equal(info.product, 'Quorvex Tiny');
    assert.deepEqual(pick(d.detect(request)), freshResult(fixturePath('tiny')));

    // A truncated file: an 'error' event, the old data still serving.
    const truncated = fs.readFileSync(fixturePath()).subarray(0, 300);
    fs.writeFileSync(path.join(dir, 'bad.tmp'), truncated);
    const failed = once(d, 'error');
    fs.renameSync(path.join(dir, 'bad.tmp'), file);
    const [err] = await failed;
    assert.match(err.message, /device\.hash was refused/);
    assert.deepEqual(pick(d.detect(request)), freshResult(fixturePath('tiny')));

    // Rewritten in place also counts.
    const back = once(d, 'reload');
    fs.writeFileSync(file, fs.readFileSync(fixturePath()));
    await back;
    assert.deepEqual(d.detect(request).HardwareName, basic.HardwareName);
  } finally {
    d.close();
    clearInterval(alive);
  }
  // Closed: a further replacement is not loaded.
  let reloads = 0;
  d.on('reload', () => { reloads++; });
  fs.copyFileSync(fixturePath('tiny'), path.join(dir, 'late.tmp'));
  fs.renameSync(path.join(dir, 'late.tmp'), file);
  await new Promise((r) => setTimeout(r, 150));
  assert.equal(reloads, 0);
  assert.deepEqual(d.detect(request).HardwareName, basic.HardwareName);
});

test('watch: a failure nobody listens for is a process warning, a refused reload and a watcher error alike', { skip }, async () => {
  const dir = tempDir();
  const file = path.join(dir, 'device.hash');
  fs.copyFileSync(fixturePath(), file);
  const d = new DeviceDetector({ ...options, dataFile: file, watch: { debounce: 20 } });
  const alive = setInterval(() => {}, 1000);
  const warnings = [];
  const onWarning = (w) => { if (w.name === 'DeviceDetectorWarning') warnings.push(w.message); };
  process.on('warning', onWarning);
  // Each failure comes once with nobody listening (a warning) and once with a listener
  // (an 'error' event and no warning); the n-th damaged file differs from the one before,
  // so that the watch looks at it.
  const failures = [
    ['a refused reload', /device\.hash was refused/, (n) => {
      fs.writeFileSync(path.join(dir, 'bad.tmp'), fs.readFileSync(fixturePath()).subarray(0, 300 + n));
      fs.renameSync(path.join(dir, 'bad.tmp'), file);
    }],
    ['a watcher error', /the watch went away/, () => d._watcher.emit('error', new Error('the watch went away'))],
  ];
  const settle = () => new Promise((r) => setTimeout(r, 150));
  try {
    for (const [what, message, fail] of failures) {
      warnings.length = 0;
      fail(0);
      await settle();
      assert.equal(warnings.length, 1, `${what}: one warning`);
      assert.match(warnings[0], message);

      warnings.length = 0;
      const errors = [];
      const onError = (e) => errors.push(e.message);
      d.on('error', onError);
      fail(1);
      await settle();
      d.off('error', onError);
      assert.equal(errors.length, 1, `${what}: one 'error' event`);
      assert.match(errors[0], message);
      assert.deepEqual(warnings, [], `${what}: no warning beside the event`);
    }
  } finally {
    process.off('warning', onWarning);
    d.close();
    clearInterval(alive);
  }
});

// A reload on the object interface, as a record of what it gave: values after accepted
// reloads, refusals, and the values still served after each refusal. Run here and in a
// child process where the direct addon does not load, so that the new data is described
// by an engine of the object interface instead of the addon's describe().
function objectReloads(DeviceDetector, files) {
  const pickValues = ({ IsMobile, HardwareName, deviceId }) => ({ IsMobile, HardwareName, deviceId });
  const ua = { 'user-agent': files.ua };
  const d = new DeviceDetector({ properties: ['IsMobile', 'HardwareName'], dataFile: files.basic });
  const all = new DeviceDetector({ dataFile: files.basic });
  const out = { direct: d.direct, steps: [] };
  const step = (what, fn) => {
    let refusal = null;
    try { fn(); } catch (e) { refusal = e.message; }
    out.steps.push({ what, refusal, selected: pickValues(d.detect(ua)), all: pickValues(all.detect(ua)),
      properties: all.properties.length, hints: d.hintHeaders.length });
  };
  step('tiny', () => d.reload(files.tiny));
  step('headers', () => d.reload(files.headers));
  step('every property, file without some', () => all.reload(files.tiny));
  step('truncated image', () => { const b = require('node:fs').readFileSync(files.basic); d.reload(b.subarray(0, b.length - 7)); });
  step('basic image', () => { const b = require('node:fs').readFileSync(files.basic); d.reload(b); all.reload(new Uint8Array(b)); });
  return out;
}

test('object interface reloads give the same answers and refusals without the direct addon', { skip }, () => {
  const files = { basic: fixturePath(), tiny: fixturePath('tiny'), headers: fixturePath('headers'), ua: iPhone };
  process.env.QVX_DIRECT = '0';
  let here;
  try { here = objectReloads(DeviceDetector, files); } finally { delete process.env.QVX_DIRECT; }
  const { root } = require('./module-helpers');
  // The child's lib/direct-addon.js finds no addon.
  const source = `
    const addon = require.resolve(${JSON.stringify(path.join(root, 'lib', 'direct-addon.js'))});
    require.cache[addon] = { id: addon, filename: addon, loaded: true, exports: { load: () => null, locate: () => null } };
    const { DeviceDetector } = require(${JSON.stringify(root)});
    if (require(addon).load() !== null) throw new Error('the direct addon is still found');
    console.log(JSON.stringify((${objectReloads.toString()})(DeviceDetector, ${JSON.stringify(files)})));`;
  const run = require('node:child_process').spawnSync(process.execPath, ['-e', source], { encoding: 'utf8', env: process.env });
  assert.equal(run.status, 0, run.stderr);
  const there = JSON.parse(run.stdout);
  assert.equal(here.direct, false);
  assert.deepEqual(there, here);
  // Both refused what they had to, and the detector's data stayed as it was.
  const [tiny, headers, every, truncated] = here.steps;
  assert.equal(tiny.refusal, null);
  assert.match(headers.refusal, /headers\.hash was refused: it has no HardwareName/);
  assert.deepEqual(headers.selected, tiny.selected);
  assert.match(every.refusal, /tiny\.hash was refused: it has no HardwareVendor/);
  assert.deepEqual(every.all, tiny.all);
  assert.notDeepEqual(tiny.selected, tiny.all, 'the two detectors serve different files');
  assert.match(truncated.refusal, /data image was refused/);
  assert.deepEqual(truncated.selected, tiny.selected);
});
