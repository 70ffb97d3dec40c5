'use strict';
// The device tables the compiler reads: the committed Android model table is what its
// generator writes from the pinned device list, its codes and vendors are clean, the vendor
// prefixes stay safe against it, and model codes and device tokens resolve to the makers and
// forms their products have.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const devices = require('../../tools/knowledge/devices');
const vendors = require('../../tools/knowledge/devices/vendors');
const { build, checkPrefixes, unusable } = require('../../tools/knowledge/devices/make-android-models');

const FORMS = new Set(['SmartPhone', 'Tablet', 'SmartTV', 'Wearable', 'Console', null]);
const DEVICE_TYPES = new Set(['Desktop', 'SmartPhone', 'Tablet', 'SmartTV', 'Console', 'Wearable', 'FeaturePhone']);

test('the committed table is what the generator writes from the pinned list', () => {
  const committed = JSON.parse(fs.readFileSync(path.join(__dirname, '../../tools/knowledge/devices/android-models.json'), 'utf8'));
  const { out } = build();
  assert.equal(committed.source, out.source);
  assert.deepEqual(committed.models, out.models);
});

test('codes are sorted, unique and usable; vendors have one spelling; forms are known', () => {
  const models = devices.androidModels();
  assert.ok(models.length > 30000, `${models.length} codes`);
  const spellings = new Map();
  for (let i = 0; i < models.length; i++) {
    const m = models[i];
    if (i > 0) assert.ok(models[i - 1].code < m.code, `order at ${m.code}`);
    assert.equal(unusable(m.code), null, m.code);
    assert.equal(m.code, m.code.trim());
    assert.ok(FORMS.has(m.form), `${m.code} form ${m.form}`);
    assert.ok(m.name === null || m.name !== '', m.code);
    const key = m.vendor.toLowerCase().replace(/[^a-z0-9]/g, '');
    if (!spellings.has(key)) spellings.set(key, m.vendor);
    assert.equal(m.vendor, spellings.get(key), `two spellings of one maker: ${m.vendor}, ${spellings.get(key)}`);
  }
  // No brand the normalisation table renames survives as a vendor.
  const vendorNames = new Set(models.map((m) => m.vendor));
  for (const [brand, vendor] of Object.entries(vendors.brands)) {
    if (brand !== vendor) assert.ok(!vendorNames.has(brand), `raw brand ${brand}`);
  }
});

test('every vendor prefix is safe against the table', () => {
  const table = devices.androidModels().map((m) => [m.code, m.vendor, m.name, m.form]);
  const unsafe = checkPrefixes(table).filter((r) => !r.safe);
  assert.deepEqual(unsafe.map((r) => r.prefix), []);
  const seen = new Set();
  for (const p of devices.vendorPrefixes()) {
    assert.ok(!seen.has(p.prefix), `duplicate prefix ${p.prefix}`);
    seen.add(p.prefix);
    assert.ok(FORMS.has(p.form));
  }
});

test('model codes resolve to maker, marketing name and form', () => {
  const cases = [
    // code, vendor, name, form
    ['SM-S918B', 'Samsung', 'Galaxy S23 Ultra', 'SmartPhone'],
    ['SM-A546B', 'Samsung', 'Galaxy A54 5G', 'SmartPhone'],
    ['SM-T870', 'Samsung', 'Galaxy Tab S7', 'Tablet'],
    ['SM-R860', 'Samsung', 'Galaxy Watch4', 'Wearable'],
    ['Pixel 7', 'Google', 'Pixel 7', 'SmartPhone'],
    ['Pixel C', 'Google', 'Pixel C', 'Tablet'],
    ['M2101K6G', 'Xiaomi', 'Redmi Note 10 Pro', null], // the Redmi sub-brand is Xiaomi
    ['RMX1805', 'Realme', 'realme 2', null], // listed under Oppo, sold as realme
    ['CPH2451', 'OnePlus', 'OnePlus 11 5G', null], // a CPH code that is not OPPO's
    ['LM-G900N', 'LG', 'VELVET', null],
    ['SHIELD Android TV', 'NVIDIA', 'SHIELD TV', 'SmartTV'],
    // Outside the table: the longest prefix decides.
    ['SM-X910', 'Samsung', null, 'Tablet'],
    ['SM-Z999', 'Samsung', null, null],
    ['KFTRWI', 'Amazon', null, 'Tablet'],
    ['AFTMM', 'Amazon', null, 'SmartTV'],
    ['Redmi Note 99', 'Xiaomi', null, null],
  ];
  for (const [code, vendor, name, form] of cases) {
    assert.deepEqual(devices.resolveModelCode(code), { vendor, model: code, name, form }, code);
  }
  // Texts that name no device, a bare prefix, and the wrong case of a prefix.
  for (const code of ['K', '', 'Android', 'SM-', 'sm-x910', undefined]) assert.equal(devices.resolveModelCode(code), null, String(code));
});

test('device tokens name TVs, consoles and Apple devices', () => {
  const tokens = devices.deviceTokens();
  const byToken = new Map(tokens.map((t) => [t.token, t]));
  assert.equal(byToken.size, tokens.length, 'tokens are unique');
  for (const t of tokens) assert.ok(DEVICE_TYPES.has(t.deviceType), t.token);
  const expect = [
    ['CrKey/', 'SmartTV', 'Google', 'Chromecast'],
    ['Web0S', 'SmartTV', 'LG', null],
    ['PlayStation 5', 'Console', 'Sony', 'PlayStation 5'],
    ['Xbox Series X', 'Console', 'Microsoft', 'Xbox Series X'],
    ['iPad', 'Tablet', 'Apple', 'iPad'],
    ['Macintosh', 'Desktop', 'Apple', 'Macintosh'],
    ['KAIOS/', 'FeaturePhone', null, null],
  ];
  for (const [token, deviceType, vendor, model] of expect) assert.deepEqual(byToken.get(token), { token, deviceType, vendor, model }, token);
});
