#!/usr/bin/env node
'use strict';
// Batch detection in the checkout: the package's command quorvex-detect
// (bin/quorvex-detect.js), under the name the benchmarks and docs use.
//   node tools/detect.js [--data file.hash] [--properties A,B,...] [--preset Name]
//                        [--device-id] [--threads N] [file ...]
require('../bin/quorvex-detect').run(process.argv.slice(2));
