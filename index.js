'use strict';
// Loads the native module DeviceDetectionHashEngineModule: QVX_MODULE_PATH when set, else
// a checkout's build folder, else the prebuilt file that fits the running Node
// (prebuilds/<platform>-<arch>/, see lib/native-lookup.js). Its exports are the 34 classes
// of the object interface; DeviceDetector, the one-call detector, the middleware and the
// Fastify plugin are added as non-enumerable properties so the class list stays as it is.
//
// The module is built on the V8 API of one Node ABI. Where none fits and none was built,
// the package still loads: the 34 exports are stand-ins that throw, on use, an Error
// saying why and how to build, and DeviceDetector runs on its own addon.
const path = require('node:path');
const { findAddon, describeTarget, inCheckout } = require('./lib/native-lookup');

const name = 'DeviceDetectionHashEngineModule';

// The 34 classes in export order, for the stand-ins.
const CLASS_NAMES = [
  'MapStringStringSwig', 'VectorStringSwig', 'RequiredPropertiesConfigSwig', 'StringValueSwig',
  'BoolValueSwig', 'IntegerValueSwig', 'VectorStringValuesSwig', 'DoubleValueSwig',
  'ResultsBaseSwig', 'Date', 'PropertyMetaDataSwig', 'ComponentMetaDataSwig',
  'ProfileMetaDataSwig', 'UTF8StringSwig', 'ValueMetaDataKeySwig', 'ValueMetaDataSwig',
  'ComponentMetaDataCollectionSwig', 'PropertyMetaDataCollectionSwig',
  'ProfileMetaDataCollectionSwig', 'ValueMetaDataCollectionSwig', 'MetaDataSwig',
  'EngineBaseSwig', 'ConfigBaseSwig', 'ConfigDeviceDetectionSwig', 'EvidenceBaseSwig',
  'EvidenceDeviceDetectionSwig', 'EngineDeviceDetectionSwig', 'ResultsDeviceDetectionSwig',
  'ResultsHashSwig', 'CollectionConfigSwig', 'ConfigHashSwig', 'EngineHashSwig',
  'ResultsHashSerializer', 'Transform'];

// How to get the module built, for the place the package sits in.
function buildAdvice() {
  if (inCheckout(__dirname)) return 'build it with "cmake --preset default && cmake --build build/default"';
  return 'build it from source with "npm explore quorvex-device-detection -- npm run build-native" ' +
    '(needs cmake, make, a C++20 compiler and the Node.js headers; README, "Prerequisites")';
}

// The module's exports, or the Error that says why there are none.
function load() {
  const explicit = process.env.QVX_MODULE_PATH ? [path.resolve(process.env.QVX_MODULE_PATH)] : [];
  const found = findAddon(name, { explicit, dir: __dirname });
  if (found.file) {
    try {
      return require(found.file);
    } catch (e) {
      const err = new Error(`${name}.node could not be loaded from ${found.file} (${e.message}); ${buildAdvice()}.`);
      err.cause = e;
      return err;
    }
  }
  const shipped = found.prebuildsSeen.length ? `the prebuilt files here are for other Nodes (${found.prebuildsSeen.join(', ')})`
    : 'there is no prebuilt file for this platform';
  const looked = inCheckout(__dirname) ? found.tried : found.tried.slice(-1);
  return new Error(`${name}.node is not available for ${describeTarget()}: it was not built and ${shipped}; ` +
    `${buildAdvice()}. Looked in:\n  ${looked.join('\n  ')}`);
}

// A stand-in for class `className`: calling it, constructing it or reading a static member
// throws `error`; what inspection and module systems read (name, prototype, symbols) works.
function standIn(className, error) {
  const fail = () => { throw error; };
  const target = { [className]: function () {} }[className];
  const harmless = new Set(['name', 'length', 'prototype', 'constructor', 'toString', 'call', 'apply', 'bind', 'then']);
  return new Proxy(target, {
    apply: fail,
    construct: fail,
    get(t, key, receiver) {
      if (typeof key === 'symbol' || harmless.has(key)) return key === 'then' ? undefined : Reflect.get(t, key, receiver);
      return fail();
    },
  });
}

const loaded = load();
let mod;
if (loaded instanceof Error) {
  mod = {};
  for (const c of CLASS_NAMES) mod[c] = standIn(c, loaded);
} else mod = loaded;

// Null when the object interface is there, else the Error its exports throw.
Object.defineProperty(mod, 'objectInterfaceError', { enumerable: false, configurable: false, value: loaded instanceof Error ? loaded : null });
if (!Object.hasOwn(mod, 'DeviceDetector')) {
  Object.defineProperty(mod, 'DeviceDetector', {
    enumerable: false,
    configurable: false,
    get() { return require('./lib/device-detector').DeviceDetector; },
  });
}
// The request middleware and the Fastify plugin, non-enumerable like DeviceDetector.
for (const [key, file] of [['middleware', './lib/middleware'], ['fastifyPlugin', './lib/fastify']]) {
  if (!Object.hasOwn(mod, key)) {
    Object.defineProperty(mod, key, { enumerable: false, configurable: false, get() { return require(file)[key]; } });
  }
}
module.exports = mod;
