#!/usr/bin/env node
'use strict';
// Writes releases.json: the versions each browser has released (or scheduled), read from
// the browser release lists of @mdn/browser-compat-data (CC0-1.0), a pinned development
// package. The compiler extends each list beyond its last entry by the number of majors
// browsers.js gives, so that a data file compiled today reads next year's versions.
//   node tools/knowledge/make-releases.js

const fs = require('node:fs');
const path = require('node:path');
const bcd = require('@mdn/browser-compat-data');
const pkg = { version: bcd.__meta.version };

const KEYS = ['chrome', 'chrome_android', 'edge', 'firefox', 'firefox_android', 'ie', 'opera', 'opera_android',
  'safari', 'safari_ios', 'samsunginternet_android', 'webview_android'];

const byVersion = (a, b) => {
  const x = a.split('.').map(Number); const y = b.split('.').map(Number);
  for (let i = 0; i < Math.max(x.length, y.length); i++) if ((x[i] || 0) !== (y[i] || 0)) return (x[i] || 0) - (y[i] || 0);
  return 0;
};

const out = { source: `@mdn/browser-compat-data ${pkg.version} (CC0-1.0), browsers/*.releases`, browsers: {} };
for (const key of KEYS) out.browsers[key] = Object.keys(bcd.browsers[key].releases).sort(byVersion);
fs.writeFileSync(path.join(__dirname, 'releases.json'), `${JSON.stringify(out, null, 1)}\n`);
console.log(KEYS.map((k) => `${k}: ${out.browsers[k].length} (last ${out.browsers[k].at(-1)})`).join('\n'));
