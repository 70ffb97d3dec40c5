#!/usr/bin/env node
'use strict';
// `npm run bench`: the comparison benchmark. The same 10,000 real User-Agents go through
// DeviceDetector.detect (a headers object per request, the ten main properties read from
// the result), the object interface (one evidence map reused, process, then the same ten
// properties through getValueAsString), ua-parser-js 1.x getResult(), bowser and
// device-detector-js in this one process; prints detections per second for each and the
// ratios of DeviceDetector to each. Options: --seconds N (time per library, default 2),
// --preset Name (default MaxPerformance), --data file, --quick (DeviceDetector, the object
// interface and ua-parser-js only).

const os = require('node:os');
const path = require('node:path');
const { benchUserAgents } = require('./user-agents');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };
const seconds = Number(opt('--seconds', '2'));
const preset = opt('--preset', 'MaxPerformance');

const quick = args.includes('--quick');

// The ten main properties.
const READ = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName'];

function timeIt(name, uas, fn) {
  let sink = 0;
  for (let i = 0; i < Math.min(2000, uas.length); i++) sink += fn(uas[i]) ? 1 : 0;
  let n = 0;
  const started = process.hrtime.bigint();
  const limit = BigInt(Math.round(seconds * 1e9));
  let elapsed = 0n;
  do {
    for (const ua of uas) sink += fn(ua) ? 1 : 0;
    n += uas.length;
    elapsed = process.hrtime.bigint() - started;
  } while (elapsed < limit);
  const perSecond = n / (Number(elapsed) / 1e9);
  return { name, perSecond, n, sink };
}

function main() {
  const { buildDefaultData } = require('../tools/build-default-data');
  const file = opt('--data', null) || buildDefaultData({ ifMissing: true });
  const { openEngine } = require('../tools/lib/engine');
  const { engine, mod } = openEngine(path.resolve(file), { preset, properties: READ });
  const { DeviceDetector } = require('..');
  const detector = new DeviceDetector({ dataFile: path.resolve(file), preset, properties: READ });
  // One evidence map reused for every request, as a server's request loop would.
  const evidence = new mod.EvidenceDeviceDetectionSwig();
  const UAParser = require('ua-parser-js');
  const uas = benchUserAgents();

  const runs = [
    timeIt(`DeviceDetector.detect${detector.direct ? '' : ' (object interface)'}`, uas, (ua) => {
      const r = detector.detect({ 'user-agent': ua });
      // The ten properties read by name, as application code reads them.
      const read = [r.DeviceType, r.IsMobile, r.HardwareVendor, r.HardwareModel, r.PlatformName, r.PlatformVersion,
        r.BrowserName, r.BrowserVersion, r.IsCrawler, r.CrawlerName];
      return read[6] !== null;
    }),
    timeIt('object interface', uas, (ua) => {
      evidence.set('header.user-agent', ua);
      const r = engine.process(evidence);
      let n = 0;
      for (const p of READ) {
        const v = r.getValueAsString(p);
        if (v.hasValue() && v.getValue() !== undefined) n++;
      }
      return n > 0;
    }),
    timeIt('ua-parser-js 1.0.41', uas, (ua) => new UAParser(ua).getResult().browser.name),
  ];
  if (!quick) {
    const Bowser = require('bowser');
    const DeviceDetectorJs = require('device-detector-js');
    const dd = new DeviceDetectorJs();
    runs.push(timeIt('bowser 2.15.1', uas, (ua) => Bowser.parse(ua).browser.name));
    runs.push(timeIt('device-detector-js 3.0.3', uas, (ua) => dd.parse(ua).client));
  }
  const ours = runs[0].perSecond;
  const cpu = os.cpus()[0];
  process.stdout.write(`${uas.length} User-Agents, ${seconds} s per library, Node ${process.version}, ${cpu ? cpu.model : 'unknown CPU'} x${os.cpus().length}\n\n`);
  process.stdout.write(`${'library'.padEnd(36)} ${'detections/s'.padStart(14)}  DeviceDetector.detect is\n`);
  for (const r of runs) {
    const ratio = r === runs[0] ? '' : `${(ours / r.perSecond).toFixed(1)}x faster`;
    process.stdout.write(`${r.name.padEnd(36)} ${Math.round(r.perSecond).toLocaleString('en-US').padStart(14)}  ${ratio}\n`);
  }
  const uap = runs.find((r) => r.name.startsWith('ua-parser-js'));
  const x = ours / uap.perSecond;
  process.stdout.write(`\ntarget: DeviceDetector.detect at least 10x ua-parser-js: ${x.toFixed(1)}x, ${x >= 10 ? 'reached' : 'not reached'}\n`);
}

main();
