#!/usr/bin/env node
'use strict';
// The accuracy report: holds out the fixed share of the corpus, builds a data file from
// the rest, detects the held-out requests and prints per property the share detected as
// labelled, with the worst properties' confusions.
//   node tools/accuracy-report.js [--oracle] [--ua-only] [--preset Name] [--percent 20]
// Detection goes through the engine; --oracle uses the JavaScript test oracle instead
// (for checking a build where the native module is not built).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { loadCorpus, splitCorpus, trainingSet } = require('./corpus');
const { dataset } = require('./compiler/default-dataset');
const { buildImage } = require('./compiler/build');
const { measure, formatReport } = require('./compiler/accuracy');
const { loadOracle } = require('./compiler/oracle');

function main(argv) {
  const oracle = argv.includes('--oracle');
  const hints = !argv.includes('--ua-only');
  const at = (flag, dflt) => { const i = argv.indexOf(flag); return i >= 0 ? argv[i + 1] : dflt; };
  const preset = at('--preset', 'MaxPerformance');
  const percent = Number(at('--percent', '20'));
  const progress = (m) => process.stderr.write(`accuracy: ${m}\n`);
  const { train, test } = splitCorpus(loadCorpus(), percent);
  progress(`${train.length} requests to build from, ${test.length} held out`);
  const { image } = buildImage(dataset, trainingSet(train), { progress });
  let detect; let how;
  if (oracle) {
    const o = loadOracle(image);
    detect = (ev) => { const r = o.detect(ev); return { value: (n) => { const v = r.values(n); return v && v.length ? v[0] : null; } }; };
    how = 'the JavaScript test oracle';
  } else {
    const { openEngine } = require('./lib/engine');
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qvx-accuracy-')), 'train.hash');
    fs.writeFileSync(file, image);
    const e = openEngine(file, { preset });
    detect = (ev) => e.detect(ev);
    how = `the engine (${preset})`;
  }
  const report = measure(detect, test, { hints });
  process.stdout.write(`${formatReport(report, { title: `Held-out accuracy through ${how}, ${hints ? 'all headers' : 'User-Agent only'}` })}\n`);
}

main(process.argv.slice(2));
