#!/usr/bin/env node
'use strict';
// Runs before `npm pack` and `npm publish`: the tarball carries data/default.hash, so it is
// built here unless the file beside it was built from the same inputs (the digest of the
// knowledge tables, the compiler and the pinned packages that build-default-data keeps),
// and the prebuilt addons.

const path = require('node:path');

const ROOT = path.join(__dirname, '..');

// The compiler reads the pinned development packages; a fresh clone has none until `npm ci`.
function missingPackage(e) {
  const m = e && e.code === 'MODULE_NOT_FOUND' && /Cannot find module '([^'./][^']*)'/.exec(e.message);
  return m ? m[1] : null;
}

try {
  const { buildDefaultData, DEFAULT_OUT } = require(path.join(ROOT, 'tools', 'build-default-data'));
  buildDefaultData({ out: DEFAULT_OUT, ifMissing: true });
} catch (e) {
  const name = missingPackage(e);
  if (!name) throw e;
  process.stderr.write(`prepack: the development package '${name}' is missing: run \`npm ci\` first, then \`npm pack\` again\n`);
  process.exit(1);
}

// The tarball also carries the prebuilt addons for this machine's platform and Node
// (prebuilds/<platform>-<arch>/), built afresh so no stale file is packed.
try {
  require('./build-native').buildNative({ clean: true });
} catch (e) {
  process.stderr.write(`prepack: the prebuilt addons could not be built: ${e.message}\n`);
  process.exit(1);
}
