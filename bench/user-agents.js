'use strict';
// The 10,000 real User-Agents the benchmarks run over: every entry of the user-agents
// data set, in its own order (repeats included, as traffic repeats them). Also writes
// them one per line for the C++ benchmark.

const fs = require('node:fs');
const path = require('node:path');
const { readBrowserEntries } = require('../tools/corpus/sources');

function benchUserAgents() { return readBrowserEntries().map((e) => e.userAgent).slice(0, 10000); }

// Writes the User-Agents to a file (one per line) and returns its path.
function writeBenchUserAgents(file = path.join(__dirname, '..', 'build', 'bench-user-agents.txt')) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, `${benchUserAgents().join('\n')}\n`);
  return file;
}

module.exports = { benchUserAgents, writeBenchUserAgents };

if (require.main === module) process.stdout.write(`${writeBenchUserAgents(process.argv[2])}\n`);
