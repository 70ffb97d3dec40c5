'use strict';
// index.d.ts checked by the TypeScript compiler against small usage files.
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

// tsconfig.json: the package alone, without Node's types; tsconfig.servers.json: node:http,
// Express and Fastify applications with the frameworks' types.
for (const config of ['tsconfig.json', 'tsconfig.servers.json']) {
  test(`index.d.ts compiles with the usage files of test/ts/${config}`, { skip: tsc ? false : 'typescript is not installed' }, () => {
    const run = spawnSync(process.execPath, [tsc, '-p', path.join(root, 'test', 'ts', config)], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stdout + run.stderr);
  });
}
