'use strict';
// Shared helpers of the JavaScript suites: temporary folders, fixture models and images,
// small models to build on, and byte readers for the collections of an image.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { writeDataFile } = require('../../tools/lib/datafile-writer');

const ROOT = path.join(__dirname, '..', '..');
const FIXTURES = path.join(ROOT, 'test', 'fixtures');
const TOOLS = path.join(ROOT, 'tools');

// A fresh temporary folder, removed when the process exits.
function tempDir(prefix = 'qvx-test-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

function loadModel(name) {
  return JSON.parse(fs.readFileSync(path.join(FIXTURES, `${name}.json`), 'utf8'));
}

// The image of a fixture model, written in memory.
function fixtureImage(name) { return writeDataFile(loadModel(name)); }

// Writes a model (object) as JSON and returns its path.
function writeModelFile(dir, name, model) {
  const p = path.join(dir, `${name}.json`);
  fs.writeFileSync(p, typeof model === 'string' ? model : JSON.stringify(model, null, 2));
  return p;
}

// Runs a tool script; returns {status, stdout, stderr}.
function runTool(script, args) {
  const r = spawnSync(process.execPath, [path.join(TOOLS, script), ...args], { encoding: 'utf8' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// One component with one User-Agent root, one property, two profiles: extended by tests.
function smallModel(extra = {}) {
  return {
    name: 'Small',
    components: [{ id: 1, name: 'C', defaultProfile: 1, headers: [{ name: 'User-Agent', performance: 'root' }] }],
    properties: [{ name: 'P', component: 'C' }],
    profiles: [
      { id: 1, component: 'C', values: { P: 'one' } },
      { id: 2, component: 'C', values: { P: 'two' } },
    ],
    nodes: [{ label: 'root', first: 0, last: 10, noMatch: 1, hashes: [{ text: 'abc', next: 2 }] }],
    ...extra,
  };
}

const COLLECTIONS = ['strings', 'components', 'maps', 'properties', 'values', 'profiles', 'rootNodes', 'nodes', 'profileOffsets'];

// {start, length, count} of each collection, read from the header.
function collectionHeaders(image) {
  const out = {};
  COLLECTIONS.forEach((name, i) => {
    const at = 74 + 12 * i;
    out[name] = { start: image.readUInt32LE(at), length: image.readUInt32LE(at + 4), count: image.readUInt32LE(at + 8) };
  });
  return out;
}

// The bytes of one collection.
function collection(image, name) {
  const h = collectionHeaders(image)[name];
  return image.subarray(h.start, h.start + h.length);
}

// The text of the string record at an offset of the strings collection.
function stringAt(image, offset) {
  const s = collection(image, 'strings');
  const size = s.readInt16LE(offset);
  return s.subarray(offset + 2, offset + 1 + size).toString('utf8');
}

module.exports = {
  ROOT, FIXTURES, TOOLS, tempDir, loadModel, fixtureImage, writeModelFile, runTool, smallModel,
  COLLECTIONS, collectionHeaders, collection, stringAt, execFileSync,
};
