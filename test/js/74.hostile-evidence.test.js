'use strict';
// Evidence no browser sends, through the object interface: a 1 MiB User-Agent,
// 10,000 headers, unpaired surrogates, NUL bytes, and numbers or objects where text
// is expected. Wrong types throw the argument errors of docs/api.md; texts of any
// size or content detect without failing. How the time grows with the size and that
// nothing is retained is measured by bench/hostile-evidence.js, not here.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, hasFixture, fixturePath, throwsText, detectionConfig } = require('./module-helpers');

const m = loadModule();
const skip = (!m.EngineHashSwig && 'the hash engine is not built') || (!hasFixture() && 'the fixtures are not built');

const iPhone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1';

function engine() {
  return new m.EngineHashSwig(fixturePath(), detectionConfig(m), new m.RequiredPropertiesConfigSwig());
}

function evidenceOf(entries) {
  const evidence = new m.EvidenceDeviceDetectionSwig();
  for (const [k, v] of entries) evidence.set(k, v);
  return evidence;
}

test('text of the wrong type is refused with the argument errors', { skip }, () => {
  const e = engine();
  const evidence = new m.EvidenceDeviceDetectionSwig();
  const value = "in method 'EvidenceBaseSwig_set', argument 3 of type 'std::string const &'";
  const key = "in method 'EvidenceBaseSwig_set', argument 2 of type 'std::string const &'";
  for (const v of [42, 1.5, true, {}, [], undefined, Buffer.from('abc'), Symbol('s'), 10n, () => 'x']) {
    throwsText(assert, () => evidence.set('header.user-agent', v), value);
  }
  throwsText(assert, () => evidence.set('header.user-agent', null), `invalid null reference ${value}`);
  for (const k of [5, {}, { toString: () => 'header.user-agent' }, null]) {
    assert.throws(() => evidence.set(k, iPhone), (err) => err instanceof Error && err.message.endsWith(key.slice(key.indexOf('in method'))));
  }
  assert.equal(evidence.size(), 0, 'nothing was stored by a refused set');
  for (const args of [[42], [{ 'header.user-agent': iPhone }], [[iPhone]], [undefined], [], [iPhone, iPhone], [Buffer.from(iPhone)]]) {
    throwsText(assert, () => e.process(...args), 'Illegal arguments for function process.');
  }
  for (const p of [{}, [], undefined]) {
    throwsText(assert, () => e.process(iPhone).getValueAsString(p), 'Illegal arguments for function getValueAsString.');
  }
  throwsText(assert, () => e.process(iPhone).getValueAsString(null),
    "invalid null reference in method 'ResultsBaseSwig_getValueAsString', argument 2 of type 'std::string const &'");
  // Null evidence is evidence without entries.
  assert.equal(typeof e.process(null).getDeviceId(), 'string');
});

test('a 1 MiB User-Agent and 10,000 headers detect', { skip }, () => {
  const e = engine();
  const want = e.process(iPhone).getDeviceId();
  const huge = iPhone + ' '.repeat(1024 * 1024 - iPhone.length);
  assert.equal(Buffer.byteLength(huge), 1024 * 1024);
  assert.equal(e.process(huge).getDeviceId(), want, 'the start of the text decides, as for the short one');
  const results = e.process(evidenceOf([['header.user-agent', huge]]));
  assert.equal(results.getDeviceId(), want);
  assert.ok(results.getValueAsString('HardwareVendor').hasValue());
  // Every header of a request, the real ones among 10,000 others of every prefix.
  const entries = [];
  for (let i = 0; i < 10000; i++) entries.push([`${['header', 'query', 'cookie', 'server'][i % 4]}.x-filler-${i}`, `v${i}`.repeat(1 + (i % 7))]);
  entries.push(['header.user-agent', iPhone]);
  const many = evidenceOf(entries);
  assert.equal(many.size(), 10001);
  assert.equal(e.process(many).getDeviceId(), want);
  // Values of every size in one request, and keys of 100 KiB.
  const wide = evidenceOf([['header.user-agent', iPhone], [`header.${'k'.repeat(100 * 1024)}`, 'v'], ['header.sec-ch-ua', huge]]);
  assert.equal(e.process(wide).getDeviceId(), want);
});

test('unpaired surrogates and NUL bytes are text like any other', { skip }, () => {
  const e = engine();
  const want = e.process(iPhone).getDeviceId();
  const cases = [
    `\uD800${iPhone}`, `${iPhone}\uDFFF`, `Mozilla/5.0 (iPhone; \uDC00\uD800 CPU`, '\uD83D', '\0', `\0${iPhone}`,
    `Mozilla/5.0 (iPhone\0; CPU iPhone OS 16_6`, '\uFFFF\uFFFE', 'é'.repeat(5000),
  ];
  for (const text of cases) {
    const id = e.process(evidenceOf([['header.user-agent', text]])).getDeviceId();
    assert.match(id, /^\d+(-\d+)*$/, JSON.stringify(text.slice(0, 40)));
    assert.match(e.process(text).getDeviceId(), /^\d+(-\d+)*$/, JSON.stringify(text.slice(0, 40)));
  }
  // A NUL inside evidence is kept: what follows it is still part of the value.
  const evidence = evidenceOf([['header.user-agent', `x\0${iPhone}`]]);
  assert.equal(evidence.get('header.user-agent').length, iPhone.length + 2);
  // A surrogate before the text shifts nothing the iPhone graph reads at its start.
  assert.equal(e.process(evidenceOf([['header.user-agent', `${iPhone}\uD800`]])).getDeviceId(), want);
  // Keys with surrogates or NULs are kept as given and match no header.
  const odd = evidenceOf([['header.user-\uD800agent', iPhone], ['header.user-agent\0', iPhone]]);
  assert.equal(odd.size(), 2);
  assert.equal(typeof e.process(odd).getDeviceId(), 'string');
});
