'use strict';
// The result type of index.d.ts against the default data: every property the data has is
// declared, with the type DeviceDetector gives its values (tools/result-types.js writes
// the declarations from the data).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root } = require('./module-helpers');
const { propertyTypes, declaredTypes } = require('../../tools/result-types');

const data = path.join(root, 'data', 'default.hash');

test('index.d.ts declares every property of the default data with its value type', { skip: !fs.existsSync(data) && 'the default data is not built' }, (t) => {
  const declared = declaredTypes(fs.readFileSync(path.join(root, 'index.d.ts'), 'utf8'));
  const inData = propertyTypes(fs.readFileSync(data));
  const wrong = inData.filter((p) => declared[p.name] !== p.type).map((p) => `${p.name}: ${p.type} (declared ${declared[p.name]})`);
  assert.deepEqual(wrong, [], 'run node tools/result-types.js --write');
  const extra = Object.keys(declared).filter((n) => !inData.some((p) => p.name === n));
  if (extra.length) t.diagnostic(`declared, not in this data: ${extra.join(', ')}`);
});

test('the declared value types are those detect gives', { skip: !fs.existsSync(data) && 'the default data is not built' }, () => {
  const { DeviceDetector } = require('../../index.js');
  const d = new DeviceDetector();
  const types = Object.fromEntries(propertyTypes(fs.readFileSync(data)).map((p) => [p.name, p.type]));
  const seen = new Set();
  for (const ua of require('../../bench/user-agents').benchUserAgents().slice(0, 300)) {
    const r = d.detect(ua);
    for (const name of d.properties) {
      const v = r[name];
      if (v === null) continue;
      const kind = Array.isArray(v) ? 'readonly string[] | null' : typeof v === 'boolean' ? 'boolean | null'
        : typeof v === 'number' ? 'number | null' : 'string | null';
      assert.equal(kind, types[name], name);
      seen.add(name);
    }
  }
  assert.ok(seen.size > 10, [...seen].join());
});
