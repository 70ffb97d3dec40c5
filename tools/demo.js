#!/usr/bin/env node
'use strict';
// `npm run demo`: writes the sample model (test/fixtures/basic.json, or tiny.json when
// basic.json is absent) to build/sample.hash and prints its structure through the dumper.

const fs = require('node:fs');
const path = require('node:path');
const { writeDataFile } = require('./lib/datafile-writer');
const { dumpDataFile } = require('./lib/datafile-reader');

const root = path.join(__dirname, '..');
const candidates = ['basic.json', 'tiny.json'].map((f) => path.join(root, 'test', 'fixtures', f));
const modelPath = candidates.find((p) => fs.existsSync(p));
const image = writeDataFile(JSON.parse(fs.readFileSync(modelPath, 'utf8')));
const out = path.join(root, 'build', 'sample.hash');
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, image);
process.stdout.write(`Wrote ${path.relative(root, out)} (${image.length} bytes) from ${path.relative(root, modelPath)}\n\n`);
process.stdout.write(dumpDataFile(image));
