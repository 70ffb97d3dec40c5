'use strict';
// Finds the built module and the fixture data files of the default build (or of the
// build folder named by QVX_BUILD_DIR), for the suites of the JavaScript interface.
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const buildDir = path.resolve(root, process.env.QVX_BUILD_DIR || 'build/default');
const modulePath = path.join(buildDir, 'binding', 'DeviceDetectionHashEngineModule.node');

// The package's exports, loaded through index.js.
function loadModule() {
  if (!process.env.QVX_MODULE_PATH && fs.existsSync(modulePath)) process.env.QVX_MODULE_PATH = modulePath;
  return require(root);
}

// The path of the data file written from test/fixtures/<stem>.json.
function fixturePath(stem = 'basic') {
  return path.join(buildDir, 'fixtures', `${stem}.hash`);
}

function hasFixture(stem = 'basic') {
  return fs.existsSync(fixturePath(stem));
}

// Asserts that fn throws an Error whose message is exactly `text`.
function throwsText(assert, fn, text) {
  assert.throws(fn, (e) => {
    assert.ok(e instanceof Error, 'an Error is thrown');
    assert.equal(e.message, text);
    return true;
  });
}

// A hash configuration that walks both graphs, as the fixtures' expectations assume.
function detectionConfig(m) {
  const config = new m.ConfigHashSwig();
  config.setUsePerformanceGraph(true);
  config.setUsePredictiveGraph(true);
  return config;
}

module.exports = { root, buildDir, modulePath, loadModule, fixturePath, hasFixture, throwsText, detectionConfig };
