'use strict';
// Reads the labelled validation requests kept outside the project (../shared/validation,
// beside the working tree). The three files are YAML lists of flat mappings:
//   test_cases:
//     - user_agent_string: 'Mozilla/5.0 ...'
//       family: 'Chrome'
//       major: '131'
//       minor:
// The reader handles exactly that shape: '#' comment lines, keys with single-quoted
// ('' escapes a quote), double-quoted (backslash escapes) or plain values, and empty
// values (null). Anything else is an error naming the line, so a changed layout is
// noticed instead of read wrongly.

const fs = require('node:fs');
const path = require('node:path');

// The first shared/validation/uap-core beside the working tree or beside one of its parent
// directories (a worktree may stand a level deeper than the main tree).
function besideTree() {
  let dir = path.join(__dirname, '..', '..');
  for (;;) {
    const parent = path.dirname(dir);
    const candidate = path.join(parent, 'shared', 'validation', 'uap-core');
    if (fs.existsSync(candidate) || parent === dir) return candidate;
    dir = parent;
  }
}
const DEFAULT_DIR = process.env.QVX_VALIDATION_DIR || besideTree();

function scalar(text, where) {
  const t = text.trim();
  if (t === '' || t === '~' || t === 'null') return null;
  if (t[0] === "'") {
    if (t.length < 2 || t[t.length - 1] !== "'") throw new Error(`${where}: unterminated quoted value`);
    return t.slice(1, -1).replace(/''/g, "'");
  }
  if (t[0] === '"') {
    if (t.length < 2 || t[t.length - 1] !== '"') throw new Error(`${where}: unterminated quoted value`);
    return t.slice(1, -1).replace(/\\(["\\\/bfnrt])/g, (_, c) => ({ b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' }[c] || c));
  }
  return t;
}

// Returns [{user_agent_string, family, ...}] in file order.
function parseCases(text, name = 'yaml') {
  const rows = [];
  let cur = null;
  let started = false;
  text.split(/\r?\n/).forEach((line, i) => {
    const where = `${name}:${i + 1}`;
    if (/^\s*(#.*)?$/.test(line)) return;
    if (!started) {
      if (!/^test_cases:\s*$/.test(line)) throw new Error(`${where}: expected "test_cases:"`);
      started = true;
      return;
    }
    const m = /^\s*(- )?\s*([A-Za-z_]+):(?:\s(.*))?$/.exec(line);
    if (!m) throw new Error(`${where}: unexpected line`);
    if (m[1]) { cur = {}; rows.push(cur); } else if (!cur) throw new Error(`${where}: key outside a case`);
    cur[m[2]] = scalar(m[3] || '', where);
  });
  return rows;
}

function readCases(file, dir = DEFAULT_DIR) {
  const p = path.join(dir, file);
  return parseCases(fs.readFileSync(p, 'utf8'), file);
}

function validationAvailable(dir = DEFAULT_DIR) {
  return ['test_ua.yaml', 'test_os.yaml', 'test_device.yaml'].every((f) => fs.existsSync(path.join(dir, f)));
}

module.exports = { parseCases, readCases, validationAvailable, DEFAULT_DIR };
