'use strict';
// Configuration classes and the number, boolean and text conversions their setters use.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, throwsText } = require('./module-helpers');

const m = loadModule();

test('CollectionConfigSwig unsigned setters truncate and refuse what does not fit', () => {
  const c = new m.CollectionConfigSwig();
  c.setCapacity(3.9);
  assert.equal(c.getCapacity(), 3);
  c.setCapacity(2147483647);
  assert.equal(c.getCapacity(), 2147483647);
  c.setCapacity(-0.5);
  assert.equal(c.getCapacity(), 0, 'a truncation of zero is not negative');
  for (const bad of [-1, 2147483648, NaN, Infinity]) {
    throwsText(assert, () => c.setCapacity(bad), "in method 'CollectionConfigSwig_setCapacity', argument 2 of type 'uint32_t'");
  }
  throwsText(assert, () => c.setCapacity('1'), "in method 'CollectionConfigSwig_setCapacity', argument 2 of type 'uint32_t'");
  c.setConcurrency(65535);
  assert.equal(c.getConcurrency(), 65535);
  throwsText(assert, () => c.setConcurrency(65536), "in method 'CollectionConfigSwig_setConcurrency', argument 2 of type 'uint16_t'");
  c.setLoaded(5);
  assert.equal(c.getLoaded(), 1);
  c.setLoaded(0);
  assert.equal(c.getLoaded(), 0);
  throwsText(assert, () => c.setLoaded(true), "in method 'CollectionConfigSwig_setLoaded', argument 2 of type 'uint32_t'");
  throwsText(assert, () => c.getLoaded(1), 'Illegal number of arguments for _wrap_CollectionConfigSwig_getLoaded.');
});

test('RequiredPropertiesConfigSwig lists the requested names', () => {
  assert.equal(new m.RequiredPropertiesConfigSwig().getProperties().size(), 0);
  assert.equal(new m.RequiredPropertiesConfigSwig(null).getProperties().size(), 0);
  const names = new m.VectorStringSwig();
  for (const n of ['IsMobile', 'BrowserName', 'PlatformName']) names.add(n);
  const config = new m.RequiredPropertiesConfigSwig(names);
  const back = config.getProperties();
  assert.deepEqual([0, 1, 2].map((i) => back.get(i)), ['IsMobile', 'BrowserName', 'PlatformName']);
  throwsText(assert, () => new m.RequiredPropertiesConfigSwig('IsMobile'),
    'Illegal arguments for construction of _exports_RequiredPropertiesConfigSwig');
});

test('ConfigHashSwig edits its settings and collection views', { skip: !m.ConfigHashSwig }, () => {
  const config = new m.ConfigHashSwig();
  config.setDrift(2);
  config.setDifference(-3);
  assert.equal(config.getDrift(), 2);
  assert.equal(config.getDifference(), -3);
  config.setUsePerformanceGraph(false);
  assert.equal(config.getUsePerformanceGraph(), false);
  config.setTraceRoute(true);
  assert.equal(config.getTraceRoute(), true);
  config.setConcurrency(10);
  const nodes = config.getNodes();
  nodes.setConcurrency(3);
  assert.equal(config.getConcurrency(), 3, 'a view edits the configuration in place');
  assert.equal(config.getNodes().getConcurrency(), 3);
  const strings = config.getStrings();
  strings.setCapacity(77);
  assert.equal(config.getStrings().getCapacity(), 77);
  for (const preset of ['setHighPerformance', 'setBalanced', 'setBalancedTemp', 'setLowMemory', 'setMaxPerformance']) {
    config[preset]();
  }
  throwsText(assert, () => config.setDrift('1'), "in method 'ConfigHashSwig_setDrift', argument 2 of type 'int32_t'");
  throwsText(assert, () => config.setConcurrency(-1), "in method 'ConfigHashSwig_setConcurrency', argument 2 of type 'uint16_t'");
});

test('ConfigHashSwig stands in for its bases; other classes do not', { skip: !m.ConfigHashSwig }, () => {
  const config = new m.ConfigHashSwig();
  // Base-class methods reached through the prototype chain and called on base-class
  // functions directly.
  config.setUseTempFile(true);
  assert.equal(m.ConfigBaseSwig.prototype.getUseTempFile.call(config), true);
  config.setMaxMatchedUserAgentLength(2 ** 32 + 1);
  assert.equal(config.getMaxMatchedUserAgentLength(), 1, 'an int keeps the low 32 bits');
  throwsText(assert, () => config.setMaxMatchedUserAgentLength('500'),
    "in method 'ConfigDeviceDetectionSwig_setMaxMatchedUserAgentLength', argument 2 of type 'int'");
  throwsText(assert, () => config.setUseTempFile(1), "in method 'ConfigBaseSwig_setUseTempFile', argument 2 of type 'bool'");
  throwsText(assert, () => m.ConfigBaseSwig.prototype.setUseTempFile.call(new m.MapStringStringSwig(), true),
    "in method 'ConfigBaseSwig_setUseTempFile', argument 1 of type 'ConfigBase *'");
  const dirs = new m.VectorStringSwig();
  dirs.add('/tmp/a');
  dirs.add('/tmp/b');
  config.setTempDirectories(dirs);
  const back = config.getTempDirectories();
  assert.deepEqual([back.size(), back.get(0), back.get(1)], [2, '/tmp/a', '/tmp/b']);
  throwsText(assert, () => config.setTempDirectories(null),
    "invalid null reference in method 'ConfigBaseSwig_setTempDirectories', argument 2 of type 'std::vector< std::string >'");
  assert.equal(typeof config.getConcurrency(), 'number');
});
