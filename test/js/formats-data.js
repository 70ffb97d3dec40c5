'use strict';
// The engine the formats suites detect through: the module on data/default.hash (built
// first when it is missing), or the file QVX_FORMATS_DATA names (a build not yet made the
// default). A suite is skipped only when the module is not built or the data cannot be
// built; `skip` then says why, and the reason is printed once under the suite's name.

const fs = require('node:fs');
const path = require('node:path');
const { moduleAvailable, openEngine } = require('../../tools/lib/engine');

// { detect, skip }: detect(evidence) gives the engine's results; skip is false or a reason.
function formatsEngine(suite) {
  let detect = null;
  let skip = false;
  if (!moduleAvailable() || !require('../../index.js').EngineHashSwig) skip = 'the native module is not built';
  else {
    try {
      let file = process.env.QVX_FORMATS_DATA || path.join(__dirname, '..', '..', 'data', 'default.hash');
      if (!fs.existsSync(file)) file = require('../../tools/build-default-data').buildDefaultData({ ifMissing: true, quiet: true });
      ({ detect } = openEngine(file, { preset: 'MaxPerformance' }));
    } catch (e) {
      skip = `data/default.hash cannot be built: ${e.message}`;
    }
  }
  if (skip) process.stdout.write(`# ${suite} skipped: ${skip}\n`);
  return { detect, skip };
}

module.exports = { formatsEngine };
