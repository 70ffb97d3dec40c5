#!/usr/bin/env node
'use strict';
// Writes a Hash data file from a JSON model: node tools/write-datafile.js <model.json> <out.hash>
// The build runs this for every test/fixtures/*.json. Exits 1 with a message on a bad model,
// 2 on bad usage.

const fs = require('node:fs');
const path = require('node:path');
const { writeDataFile, ModelError } = require('./lib/datafile-writer');

function main(argv) {
  if (argv.length !== 2 || argv.includes('--help') || argv.includes('-h')) {
    process.stderr.write('usage: node tools/write-datafile.js <model.json> <out.hash>\n');
    return 2;
  }
  const [modelPath, outPath] = argv;
  let model;
  try {
    model = JSON.parse(fs.readFileSync(modelPath, 'utf8'));
  } catch (e) {
    process.stderr.write(`write-datafile: ${modelPath}: cannot read the model: ${e.message}\n`);
    return 1;
  }
  let image;
  try {
    image = writeDataFile(model);
  } catch (e) {
    // A ModelError names the place in the model; anything else is a writer bug, but the
    // build still gets one line and a failure status.
    const what = e instanceof ModelError ? e.message : `writer failure (${e.name}): ${e.message}`;
    process.stderr.write(`write-datafile: ${modelPath}: ${what}\n`);
    return 1;
  }
  try {
    fs.mkdirSync(path.dirname(path.resolve(outPath)), { recursive: true });
    const tmp = `${outPath}.tmp-${process.pid}`;
    fs.writeFileSync(tmp, image);
    fs.renameSync(tmp, outPath);
  } catch (e) {
    process.stderr.write(`write-datafile: ${outPath}: cannot write: ${e.message}\n`);
    return 1;
  }
  return 0;
}

process.exitCode = main(process.argv.slice(2));
