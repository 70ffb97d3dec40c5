#!/usr/bin/env node
'use strict';
// Prints the structure of a Hash data file: node tools/dump-datafile.js [--json] <file.hash>
// Exits 0 when the image has no problems, 1 when the dump lists problems, 2 on bad usage.

const fs = require('node:fs');
const { readDataFile, dumpDataFile } = require('./lib/datafile-reader');

function main(argv) {
  const json = argv.includes('--json');
  const files = argv.filter((a) => a !== '--json');
  if (files.length !== 1) {
    process.stderr.write('usage: node tools/dump-datafile.js [--json] <file.hash>\n');
    return 2;
  }
  let image;
  try {
    image = fs.readFileSync(files[0]);
  } catch (e) {
    process.stderr.write(`dump-datafile: ${files[0]}: ${e.message}\n`);
    return 2;
  }
  const parsed = readDataFile(image);
  if (json) {
    const { describeTarget, absolute, ...plain } = parsed;
    process.stdout.write(JSON.stringify(plain, null, 2) + '\n');
  } else {
    process.stdout.write(dumpDataFile(image));
  }
  return parsed.problems.length ? 1 : 0;
}

process.exitCode = main(process.argv.slice(2));
