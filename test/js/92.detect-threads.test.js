'use strict';
// The batch tool over worker threads: the same output as one thread, in input order,
// across several batches and with blank and JSON lines mixed in; the rate on standard
// error; a bad thread count refused.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const available = (() => { try { return !!require('../../index.js').EngineHashSwig; } catch { return false; } })();
const TOOL = path.join(__dirname, '..', '..', 'tools', 'detect.js');
const run = (args, input) => spawnSync(process.execPath, [TOOL, ...args], { input, encoding: 'utf8', maxBuffer: 64 << 20 });

test('--threads N gives the output of one thread, in order', { skip: available ? false : 'the native module is not built' }, () => {
  require('../../tools/build-default-data').buildDefaultData({ ifMissing: true, quiet: true });
  const lines = [];
  const { loadCorpus } = require('../../tools/corpus');
  const corpus = loadCorpus();
  for (let i = 0; lines.length < 2600; i++) {
    const e = corpus[i % corpus.length];
    if (i % 97 === 0) lines.push('');
    lines.push(i % 5 === 0 ? JSON.stringify(e.headers || { 'User-Agent': e.userAgent }) : e.userAgent);
  }
  const input = `${lines.join('\n')}\n`;
  const one = run(['--device-id'], input);
  assert.equal(one.status, 0, one.stderr);
  const three = run(['--device-id', '--threads', '3'], input);
  assert.equal(three.status, 0, three.stderr);
  const expected = lines.filter((l) => l.trim()).length;
  assert.equal(one.stdout.split('\n').length - 1, expected);
  assert.equal(three.stdout, one.stdout);
  assert.match(three.stderr, new RegExp(`detect: ${expected} requests in [\\d.]+ s, \\d+ per second, 3 threads`));

  const bad = run(['--threads', '0'], '');
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /--threads takes a whole number/);
});
