'use strict';
// The batch detection tool: User-Agent lines and JSON lines of headers in, one JSON object
// per request out, blank lines skipped, usage errors reported. Skipped where the module
// is not built.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { buildDefaultData } = require('../../tools/build-default-data');
const { moduleAvailable } = require('../../tools/lib/engine');
const { tempDir } = require('./helpers');

const available = moduleAvailable() && !!require('../../index.js').EngineHashSwig;
const TOOL = path.join(__dirname, '..', '..', 'tools', 'detect.js');

const run = (args, input) => spawnSync(process.execPath, [TOOL, ...args], { input, encoding: 'utf8' });

test('one JSON object per request, in input order', { skip: available ? false : 'the native module is not built' }, () => {
  const file = buildDefaultData({ ifMissing: true, quiet: true });
  const iphone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/26.6.1 Mobile/15E148 Safari/604.1';
  const headers = JSON.stringify({ 'User-Agent': 'Googlebot/2.1 (+http://www.google.com/bot.html)' });
  const r = run(['--data', file, '--properties', 'DeviceType,hardwarename,IsCrawler'], `${iphone}\n\n${headers}\r\n`);
  assert.equal(r.status, 0, r.stderr);
  const lines = r.stdout.trim().split('\n').map((l) => JSON.parse(l));
  assert.equal(lines.length, 2);
  assert.deepEqual(Object.keys(lines[0]), ['DeviceType', 'HardwareName', 'IsCrawler'], 'the data\'s spelling');
  assert.equal(lines[0].DeviceType, 'SmartPhone');
  assert.ok(Array.isArray(lines[0].HardwareName));
  assert.equal(lines[1].IsCrawler, true);
  const unknown = run(['--data', file, '--properties', 'DeviceType,NoSuchProperty'], `${iphone}\n`);
  assert.equal(unknown.status, 1);
  assert.match(unknown.stderr, /no property "NoSuchProperty"/);
});

test('a missing data file or an unknown option fails with a message', () => {
  const missing = run(['--data', path.join(tempDir(), 'none.hash')], '');
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /does not exist/);
  const bad = run(['--frobnicate'], '');
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /unknown option --frobnicate/);
});
