'use strict';
// Loads QuorvexDirect.node, the one-call detection addon behind DeviceDetector:
// QVX_DIRECT_PATH when set, else the folder of the class module QVX_MODULE_PATH names,
// else a checkout's build folder, else the prebuilt file that fits the running Node
// (prebuilds/<platform>-<arch>/, see native-lookup.js).
const path = require('node:path');
const { findAddon } = require('./native-lookup');

const name = 'QuorvexDirect';
const fileName = `${name}.node`;

function explicitPaths() {
  const list = [];
  if (process.env.QVX_DIRECT_PATH) list.push(path.resolve(process.env.QVX_DIRECT_PATH));
  if (process.env.QVX_MODULE_PATH) list.push(path.join(path.dirname(path.resolve(process.env.QVX_MODULE_PATH)), fileName));
  return list;
}

// The file that would be loaded, or null.
function locate() {
  return findAddon(name, { explicit: explicitPaths() }).file;
}

// The addon's exports, or null when none is built or fits; a file that is found but does
// not load throws.
function load() {
  const file = locate();
  return file ? require(file) : null;
}

module.exports = { load, locate, fileName };
