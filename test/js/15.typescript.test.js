'use strict';
// index.d.ts checked by the TypeScript compiler against a small usage file.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { root } = require('./module-helpers');

let tsc = null;
try {
  tsc = require.resolve('typescript/bin/tsc', { paths: [root] });
} catch {
  tsc = null;
}

test('index.d.ts compiles with the usage file', { skip: tsc ? false : 'typescript is not installed' }, () => {
  const run = spawnSync(process.execPath, [tsc, '-p', path.join(root, 'test', 'ts', 'tsconfig.json')],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
