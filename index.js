'use strict';
// Loads the native module DeviceDetectionHashEngineModule from the first build folder
// that holds it; QVX_MODULE_PATH names the file directly when set. Its exports are the
// 34 classes of the object interface; DeviceDetector, the one-call detector built on
// them, is added as a non-enumerable property so the class list stays as it is.
const fs = require('node:fs');
const path = require('node:path');

const fileName = 'DeviceDetectionHashEngineModule.node';

function candidates() {
  const list = [];
  if (process.env.QVX_MODULE_PATH) list.push(path.resolve(process.env.QVX_MODULE_PATH));
  for (const dir of ['build/default/binding', 'build/default', 'build/Release', 'build/release/binding',
    'build/Release/binding', 'build/RelWithDebInfo/binding', 'build/Debug', 'build/debug/binding', 'binding']) {
    list.push(path.join(__dirname, dir, fileName));
  }
  return list;
}

function load() {
  const tried = candidates();
  for (const file of tried) {
    if (fs.existsSync(file)) return require(file);
  }
  throw new Error(`${fileName} was not found; build it with "cmake --preset default && ` +
    `cmake --build build/default". Looked in:\n  ${tried.join('\n  ')}`);
}

const mod = load();
if (!Object.hasOwn(mod, 'DeviceDetector')) {
  Object.defineProperty(mod, 'DeviceDetector', {
    enumerable: false,
    configurable: false,
    get() { return require('./lib/device-detector').DeviceDetector; },
  });
}
// The request middleware and the Fastify plugin, non-enumerable like DeviceDetector.
for (const [name, file] of [['middleware', './lib/middleware'], ['fastifyPlugin', './lib/fastify']]) {
  if (!Object.hasOwn(mod, name)) {
    Object.defineProperty(mod, name, { enumerable: false, configurable: false, get() { return require(file)[name]; } });
  }
}
module.exports = mod;
