#!/usr/bin/env node
'use strict';
// Resident memory of an engine on the default data file with a preset, beyond the bare
// process: the resident set after loading the module, after constructing the engine and
// a hundred detections, and after the 10,000 benchmark User-Agents (where the JavaScript
// heap of their results objects also counts).
//   node --expose-gc bench/memory.js [--preset LowMemory] [--data file]

const fs = require('node:fs');
const path = require('node:path');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };

// Resident set of this process in bytes, from the kernel (the figure the OS charges).
function rss() {
  const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync('/proc/self/status', 'utf8'));
  return m ? Number(m[1]) * 1024 : process.memoryUsage().rss;
}

function main() {
  const preset = opt('--preset', 'LowMemory');
  const { DEFAULT_OUT } = require('../tools/build-default-data');
  const file = path.resolve(opt('--data', DEFAULT_OUT));
  const { benchUserAgents } = require('./user-agents');
  const uas = benchUserAgents();
  const { openEngine } = require('../tools/lib/engine');
  require('../index.js');
  global.gc && global.gc();
  const bare = rss();
  const { engine } = openEngine(file, { preset });
  for (const ua of uas.slice(0, 100)) engine.process(ua).getValueAsString('DeviceType');
  global.gc && global.gc();
  const loaded = rss();
  for (const ua of uas) engine.process(ua).getValueAsString('DeviceType');
  global.gc && global.gc();
  const after = rss();
  const mib = (b) => (b / 1048576).toFixed(1);
  process.stdout.write(`${preset}: engine ${mib(loaded - bare)} MiB beyond the bare process (${mib(bare)} MiB) after its first 100 detections; `
    + `${mib(after - bare)} MiB after ${uas.length} more, the JavaScript heap included (data file ${mib(fs.statSync(file).size)} MiB)\n`);
}

main();
