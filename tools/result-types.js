#!/usr/bin/env node
'use strict';
// The TypeScript declaration of a data file's properties as DeviceDetector results give
// them: node tools/result-types.js [--data file.hash] [--write]
// Prints the members of the `DefaultProperties` interface of index.d.ts (the default data
// when no file is given); --write puts them between the markers there. The value types
// follow the metadata: lists are string arrays, "bool" Booleans, "int" and "double"
// numbers, every other type (text, JavaScript snippets) text; each may be null.

const fs = require('node:fs');
const path = require('node:path');
const { readDataFile } = require('./lib/datafile-reader');

const ROOT = path.join(__dirname, '..');
const DECLARATIONS = path.join(ROOT, 'index.d.ts');
const BEGIN = '  // <default-properties> written by tools/result-types.js from data/default.hash';
const END = '  // </default-properties>';

// The TypeScript type of a property record's values, as lib/device-detector.js types them.
function typeOf(property) {
  if (property.isList) return 'readonly string[] | null';
  switch (property.valueType) {
    case 1: case 2: return 'number | null';
    case 3: return 'boolean | null';
    default: return 'string | null';
  }
}

// [{ name, type, description }] of every property of a data file image, in file order.
function propertyTypes(image) {
  const parsed = readDataFile(image);
  if (parsed.problems.length) throw new Error(`the data file has problems: ${parsed.problems[0]}`);
  return parsed.properties.map((p) => ({ name: p.name, type: typeOf(p), description: p.description || '' }));
}

function member({ name, type, description }) {
  const key = /^[A-Za-z_$][\w$]*$/.test(name) ? name : JSON.stringify(name);
  const doc = description ? `  /** ${description.replace(/\*\//g, '* /')} */\n` : '';
  return `${doc}  readonly ${key}: ${type};`;
}

function block(types) {
  return [BEGIN, ...types.map(member), END].join('\n');
}

// The declared members between the markers of index.d.ts: { name: type }.
function declaredTypes(text) {
  const start = text.indexOf(BEGIN);
  const end = text.indexOf(END);
  if (start < 0 || end < start) throw new Error('index.d.ts has no <default-properties> markers');
  const out = {};
  for (const m of text.slice(start, end).matchAll(/^ {2}readonly ("[^"]+"|[\w$]+): ([^;]+);$/gm)) {
    out[m[1].startsWith('"') ? JSON.parse(m[1]) : m[1]] = m[2];
  }
  return out;
}

function main(argv) {
  let data = path.join(ROOT, 'data', 'default.hash');
  let write = false;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--data') data = argv[++i];
    else if (argv[i] === '--write') write = true;
    else {
      process.stderr.write('usage: node tools/result-types.js [--data file.hash] [--write]\n');
      return 2;
    }
  }
  const text = block(propertyTypes(fs.readFileSync(data)));
  if (!write) {
    process.stdout.write(`${text}\n`);
    return 0;
  }
  const current = fs.readFileSync(DECLARATIONS, 'utf8');
  declaredTypes(current);
  const start = current.indexOf(BEGIN);
  const end = current.indexOf(END) + END.length;
  fs.writeFileSync(DECLARATIONS, current.slice(0, start) + text + current.slice(end));
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { propertyTypes, declaredTypes, typeOf };
