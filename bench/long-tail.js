'use strict';
// The long-tail mix: every distinct User-Agent of the labelled validation requests kept
// outside the project (../shared/validation, the three files), in one fixed shuffled
// order. Beside the traffic-shaped set of bench/user-agents.js, where three texts make
// almost half the requests, this one has no repeats: old phones, apps, feature phones and
// crawlers each once. The requests only measure; nothing here feeds the compiler.
// Also writes them one per line for the C++ benchmark (build/bench-long-tail.txt).

const fs = require('node:fs');
const path = require('node:path');
const { readCases, validationAvailable, DEFAULT_DIR } = require('../tools/accuracy/validation');

const FILES = ['test_ua.yaml', 'test_os.yaml', 'test_device.yaml'];
const SEED = 0x5eed18;

// A small seeded generator, so that the order is the same on every machine and run.
function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The validation directory: QVX_VALIDATION_DIR, else beside the project, else beside the
// directory of worktrees the project may be checked out in.
function validationDir() {
  const candidates = [DEFAULT_DIR, path.join(__dirname, '..', '..', '..', 'shared', 'validation', 'uap-core')];
  return candidates.find((d) => validationAvailable(d)) || null;
}

// Returns the distinct User-Agents, shuffled; [] when the validation files are absent.
// Texts with a line break cannot stand on one line of the C++ list and are left out.
function longTailUserAgents() {
  const dir = validationDir();
  if (!dir) return [];
  const seen = new Set();
  for (const f of FILES) {
    for (const row of readCases(f, dir)) {
      const ua = row.user_agent_string;
      if (ua && !/[\r\n]/.test(ua)) seen.add(ua);
    }
  }
  const list = [...seen];
  const random = mulberry32(SEED);
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

function writeLongTailUserAgents(file = path.join(__dirname, '..', 'build', 'bench-long-tail.txt')) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, `${longTailUserAgents().join('\n')}\n`);
  return file;
}

module.exports = { longTailUserAgents, writeLongTailUserAgents };

if (require.main === module) process.stdout.write(`${writeLongTailUserAgents(process.argv[2])}\n`);
