'use strict';
// Loads QuorvexDirect.node, the one-call detection addon, from the build folder that
// holds the class module (QVX_MODULE_PATH's folder first), or from the usual build folders;
// QVX_DIRECT_PATH names the file directly.
const fs = require('node:fs');
const path = require('node:path');

const fileName = 'QuorvexDirect.node';
const root = path.join(__dirname, '..');

function candidates() {
  const list = [];
  if (process.env.QVX_DIRECT_PATH) list.push(path.resolve(process.env.QVX_DIRECT_PATH));
  if (process.env.QVX_MODULE_PATH) list.push(path.join(path.dirname(path.resolve(process.env.QVX_MODULE_PATH)), fileName));
  for (const dir of ['build/default/binding', 'build/Release', 'build/release/binding', 'build/Release/binding',
    'build/RelWithDebInfo/binding', 'build/Debug', 'build/debug/binding', 'binding']) {
    list.push(path.join(root, dir, fileName));
  }
  return list;
}

// The addon's exports, or null when it is not built.
function load() {
  for (const file of candidates()) {
    if (fs.existsSync(file)) return require(file);
  }
  return null;
}

module.exports = { load, fileName };
