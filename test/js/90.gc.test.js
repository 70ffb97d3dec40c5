'use strict';
// Garbage collection of proxies: a million proxies of results, values and evidence
// created and dropped keep the process's memory bounded, and an engine dropped while
// its results live leaves them usable, and engines nothing refers to are collected with
// no forced collection, since each tells the collector the memory of its data. Runs in a
// child process with --expose-gc.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { root, modulePath, hasFixture, fixturePath, loadModule } = require('./module-helpers');

const canDetect = hasFixture() && !!loadModule().EngineHashSwig;

function runChild(source) {
  const run = spawnSync(process.execPath, ['--expose-gc', '-e', source], {
    encoding: 'utf8',
    env: { ...process.env, QVX_MODULE_PATH: modulePath, QVX_ROOT: root, QVX_FIXTURE: hasFixture() ? fixturePath() : '' },
    timeout: 240000,
  });
  assert.equal(run.status, 0, run.stdout + run.stderr);
  return JSON.parse(run.stdout.trim().split('\n').pop());
}

test('a million dropped proxies keep memory bounded', () => {
  const out = runChild(`
    const m = require(process.env.QVX_ROOT);
    const config = new m.ConfigHashSwig();
    config.setUsePerformanceGraph(true);
    let engine = null, evidence = null;
    if (process.env.QVX_FIXTURE && m.EngineHashSwig) {
      engine = new m.EngineHashSwig(process.env.QVX_FIXTURE, config, new m.RequiredPropertiesConfigSwig());
      evidence = new m.EvidenceDeviceDetectionSwig();
      evidence.set('header.user-agent', 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/124.0 Mobile Safari/537.36');
    }
    const one = (i) => {
      const e = new m.EvidenceBaseSwig();
      e.set('header.user-agent', 'x' + i);
      const v = new m.StringValueSwig();
      const list = new m.VectorStringSwig(2);
      if (engine) {
        const r = engine.process(evidence);
        const value = r.getValueAsString(0);
        value.hasValue();
      }
      return e.size() + v.hasValue() + list.size();
    };
    const settle = () => new Promise((resolve) => setImmediate(resolve));
    (async () => {
      const total = 1000000, batch = 50000;
      let sum = 0, baseline = 0;
      for (let done = 0; done < total; done += batch) {
        for (let i = 0; i < batch; i++) sum += one(i);
        globalThis.gc();
        await settle();
        globalThis.gc();
        if (done === 2 * batch) baseline = process.memoryUsage().rss;
      }
      await settle();
      globalThis.gc();
      const end = process.memoryUsage().rss;
      console.log(JSON.stringify({ sum, baseline, end, withEngine: !!engine }));
    })();
  `);
  assert.ok(out.sum > 0);
  const growth = (out.end - out.baseline) / (1024 * 1024);
  assert.ok(growth < 64, `resident memory grew by ${growth.toFixed(1)} MiB over the run`);
});

test('results stay readable after their engine was dropped and collected',
  { skip: !canDetect && 'the hash engine or the basic fixture is not built' }, () => {
    const out = runChild(`
      const m = require(process.env.QVX_ROOT);
      const settle = () => new Promise((resolve) => setImmediate(resolve));
      const config = new m.ConfigHashSwig();
      config.setUsePerformanceGraph(true);
      (async () => {
        let engine = new m.EngineHashSwig(process.env.QVX_FIXTURE, config, new m.RequiredPropertiesConfigSwig());
        const results = engine.process('Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/124.0 Mobile Safari/537.36');
        const before = results.getDeviceId();
        const json = new m.ResultsHashSerializer().allValuesJson(results);
        engine = null;
        for (let i = 0; i < 5; i++) { globalThis.gc(); await settle(); }
        const after = results.getDeviceId();
        const again = new m.ResultsHashSerializer().allValuesJson(results);
        const names = results.getProperties();
        console.log(JSON.stringify({ same: before === after && json === again, properties: names.size() }));
      })();
    `);
    assert.equal(out.same, true);
    assert.ok(out.properties > 0);
  });

// Each engine of the default data holds some 14 MB the collector cannot see on its own:
// told only of its proxy, it would let a loop that opens engines fill memory with
// unreachable ones (none of the 24 below was collected when engines reported 1000 bytes).
const defaultData = path.join(root, 'data', 'default.hash');
test('dropped engines are collected without a forced collection, as built and as refreshed',
  { skip: !(canDetect && fs.existsSync(defaultData)) && 'the hash engine, the basic fixture or the default data is not built' }, () => {
    // How each engine comes to hold the default data: built on it, or built on the small
    // fixture and refreshed to it (the refresh renews what the engine reports).
    const ways = {
      built: `new m.EngineHashSwig(${JSON.stringify(defaultData)}, config, new m.RequiredPropertiesConfigSwig())`,
      refreshed: `(() => { const e = new m.EngineHashSwig(process.env.QVX_FIXTURE, config, new m.RequiredPropertiesConfigSwig());
        e.refreshData(${JSON.stringify(defaultData)}); return e; })()`,
    };
    for (const [way, make] of Object.entries(ways)) {
      const out = runChild(`
        const m = require(process.env.QVX_ROOT);
        const config = new m.ConfigHashSwig();
        config.setMaxPerformance();
        let collected = 0;
        const registry = new FinalizationRegistry(() => { collected++; });
        (async () => {
          for (let i = 0; i < 24; i++) {
            registry.register(${make}, i);
            await new Promise((resolve) => setImmediate(resolve));
          }
          await new Promise((resolve) => setTimeout(resolve, 50));
          console.log(JSON.stringify({ collected }));
        })();
      `);
      assert.ok(out.collected >= 12, `${way}: ${out.collected} of 24 dropped engines were collected`);
    }
  });

// Results of the object interface tell V8 only of their proxy, so garbage results of a
// refreshed engine would hold the data sets its refreshes retired until V8 collected for
// reasons of its own (none of them was, before). A refresh lets one retired data set wait
// for its results and asks for a collection when a second one is still held. A result
// still referenced keeps its data set and stays readable.
test('refreshes collect the garbage results that hold the data sets they retired, not the live ones',
  { skip: !canDetect && 'the hash engine or the basic fixture is not built' }, () => {
    const out = runChild(`
      const m = require(process.env.QVX_ROOT);
      const config = new m.ConfigHashSwig();
      config.setMaxPerformance();
      const engine = new m.EngineHashSwig(process.env.QVX_FIXTURE, config, new m.RequiredPropertiesConfigSwig());
      const evidence = new m.EvidenceDeviceDetectionSwig();
      evidence.set('header.user-agent', 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) Mobile/15E148 Safari/604.1');
      let collected = 0;
      const registry = new FinalizationRegistry(() => { collected++; });
      const kept = engine.process(evidence);
      const keptId = kept.getDeviceId();
      // Results read and dropped, as a detection does.
      const detect = (i) => {
        const results = engine.process(evidence);
        results.getDeviceId();
        registry.register(results, i);
      };
      (async () => {
        const counts = [];
        for (let i = 0; i < 6; i++) {
          detect(i);
          engine.refreshData(process.env.QVX_FIXTURE);
          // Finalization callbacks run in a task after the collection.
          for (let wait = 0; wait < 50 && collected < i; wait++) await new Promise((resolve) => setTimeout(resolve, 2));
          counts.push(collected);
        }
        console.log(JSON.stringify({ counts, kept: kept.getDeviceId() === keptId }));
      })();
    `);
    out.counts.forEach((n, i) => assert.ok(n >= i, `after refresh ${i + 1}, ${n} of ${i + 1} garbage results collected (${out.counts})`));
    assert.equal(out.kept, true);
  });
