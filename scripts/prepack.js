#!/usr/bin/env node
'use strict';
// Runs before `npm pack` and `npm publish`: the tarball carries data/default.hash, so it is
// built here when it is missing or older than what it is compiled from (the compiler, the
// corpus code and the pinned package versions).

const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.join(__dirname, '..');
const { buildDefaultData, DEFAULT_OUT } = require(path.join(ROOT, 'tools', 'build-default-data'));

function newestInput() {
  let newest = 0;
  const visit = (p) => {
    let st;
    try { st = fs.statSync(p); } catch { return; }
    if (st.isDirectory()) for (const e of fs.readdirSync(p)) visit(path.join(p, e));
    else if (/\.(js|json)$/.test(p)) newest = Math.max(newest, st.mtimeMs);
  };
  for (const p of ['tools/compiler', 'tools/corpus', 'tools/lib', 'tools/build-default-data.js', 'package-lock.json']) visit(path.join(ROOT, p));
  return newest;
}

const current = fs.existsSync(DEFAULT_OUT) && fs.statSync(DEFAULT_OUT).mtimeMs >= newestInput();
if (current) process.stderr.write(`prepack: ${path.relative(ROOT, DEFAULT_OUT)} is up to date\n`);
else buildDefaultData({ out: DEFAULT_OUT });
