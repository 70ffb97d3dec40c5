'use strict';
// Browsing the metadata of the basic data file: collections, records and relations.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, hasFixture, fixturePath, throwsText, detectionConfig } = require('./module-helpers');

const m = loadModule();
const skip = (!m.EngineHashSwig && 'the hash engine is not built') || (!hasFixture() && 'the basic fixture is not built');

function engine() {
  return new m.EngineHashSwig(fixturePath(), detectionConfig(m), new m.RequiredPropertiesConfigSwig());
}

test('components, properties, profiles and values by index and by key', { skip }, () => {
  const meta = engine().getMetaData();
  const components = meta.getComponents();
  assert.equal(components.getSize(), 4);
  const first = components.getByIndex(0);
  assert.equal(first.getName(), 'HardwarePlatform');
  assert.equal(first.getComponentIdAsInt(), 1);
  assert.equal(components.getByIndex(4), null);
  const byKey = components.getByKey(first.getComponentId());
  assert.equal(byKey.getName(), 'HardwarePlatform');
  throwsText(assert, () => components.getByKey(null),
    "invalid null reference in method 'ComponentMetaDataCollectionSwig_getByKey', argument 2 of type 'byte'");
  throwsText(assert, () => components.getByKey(1),
    "in method 'ComponentMetaDataCollectionSwig_getByKey', argument 2 of type 'byte'");

  const properties = meta.getProperties();
  assert.equal(properties.getSize(), 22);
  const vendor = properties.getByKey('HardwareVendor');
  assert.equal(vendor.getName(), 'HardwareVendor');
  assert.equal(vendor.getType(), 'string');
  assert.equal(vendor.getCategory(), 'Device');
  assert.equal(vendor.getIsMandatory(), true);
  assert.equal(vendor.getAvailable(), true);
  assert.equal(typeof vendor.getDisplayOrder(), 'number');
  assert.ok(vendor.getDataFilesWherePresent().size() > 0);
  assert.equal(properties.getByKey('hardwarevendor'), null, 'keys compare exactly');
  assert.equal(properties.getByKey('HardwareName').getType(), 'string[]');
  throwsText(assert, () => properties.getByKey(null),
    "in method 'PropertyMetaDataCollectionSwig_getByKey', argument 2 of type 'std::string'");

  const profiles = meta.getProfiles();
  assert.equal(profiles.getSize(), 50);
  assert.equal(profiles.getByKey(12280).getProfileId(), 12280);
  assert.equal(profiles.getByKey(123456789), null);
  assert.throws(() => profiles.getByKey(0), Error);
  throwsText(assert, () => profiles.getByKey(-1),
    "in method 'ProfileMetaDataCollectionSwig_getByKey', argument 2 of type 'unsigned int'");

  const values = meta.getValues();
  assert.ok(values.getSize() > 0);
  const apple = values.getByKey(new m.ValueMetaDataKeySwig('HardwareVendor', 'Apple'));
  assert.equal(apple.getName(), 'Apple');
  const bytes = apple.getUtf8ValueName();
  assert.deepEqual(Array.from({ length: bytes.size() }, (_, i) => bytes.get(i)), [...Buffer.from('Apple')]);
  assert.equal(values.getByKey(new m.ValueMetaDataKeySwig('HardwareVendor', Buffer.from('Apple'), 5)).getName(), 'Apple');
  assert.equal(values.getByKey(new m.ValueMetaDataKeySwig('HardwareVendor', 'Nobody')), null);
  throwsText(assert, () => values.getByKey(null),
    "invalid null reference in method 'ValueMetaDataCollectionSwig_getByKey', argument 2 of type 'ValueMetaDataKey'");
});

test('relations between records', { skip }, () => {
  const meta = engine().getMetaData();
  const vendor = meta.getProperties().getByKey('HardwareVendor');
  assert.equal(meta.getComponentForProperty(vendor).getName(), 'HardwarePlatform');
  const vendorValues = meta.getValuesForProperty(vendor);
  assert.ok(vendorValues.getSize() > 0);
  assert.equal(meta.getPropertyForValue(vendorValues.getByIndex(0)).getName(), 'HardwareVendor');
  const profile = meta.getProfiles().getByKey(12280);
  assert.equal(meta.getComponentForProfile(profile).getName(), 'HardwarePlatform');
  assert.ok(meta.getValuesForProfile(profile).getSize() > 0);
  const component = meta.getComponents().getByIndex(0);
  assert.equal(meta.getDefaultProfileForComponent(component).getProfileId(), 17779);
  const inComponent = meta.getPropertiesForComponent(component);
  assert.ok(inComponent.getSize() > 0 && inComponent.getByKey('HardwareVendor') !== null);
  assert.ok(meta.getDefaultValueForProperty(vendor) === null || typeof meta.getDefaultValueForProperty(vendor).getName() === 'string');
  throwsText(assert, () => meta.getComponentForProperty(profile),
    "in method 'MetaDataSwig_getComponentForProperty', argument 2 of type 'PropertyMetaData *'");
});

test('metadata and key list stay usable after their engine is dropped', { skip }, () => {
  let e = engine();
  const meta = e.getMetaData();
  const keys = e.getKeys();
  e = null;
  globalThis.gc?.();
  assert.equal(meta.getComponents().getSize(), 4);
  assert.ok(keys.size() > 0);
});

test('relation queries take null, and indexes beyond a collection never read past it', { skip }, () => {
  const meta = engine().getMetaData();
  for (const q of ['getValuesForProperty', 'getValuesForProfile', 'getPropertiesForComponent']) {
    assert.equal(meta[q](null).getSize(), 0, q);
  }
  for (const q of ['getComponentForProfile', 'getComponentForProperty', 'getDefaultProfileForComponent',
    'getDefaultValueForProperty', 'getPropertyForValue']) {
    assert.equal(meta[q](null), null, q);
  }
  const vendor = meta.getProperties().getByKey('HardwareVendor');
  const collections = [meta.getProperties(), meta.getProfiles(), meta.getValues(), meta.getComponents(),
    meta.getValuesForProperty(vendor), meta.getValuesForProfile(meta.getProfiles().getByKey(12280)),
    meta.getPropertiesForComponent(meta.getComponents().getByIndex(0))];
  for (const c of collections) {
    for (const i of [c.getSize(), 2147483647]) {
      try {
        assert.equal(c.getByIndex(i), null);
      } catch (e) {
        assert.match(e.message, /out of range/);
      }
    }
    throwsText(assert, () => c.getByIndex(2147483648), `in method '${
      ['PropertyMetaDataCollectionSwig', 'ProfileMetaDataCollectionSwig', 'ValueMetaDataCollectionSwig',
        'ComponentMetaDataCollectionSwig', 'ValueMetaDataCollectionSwig', 'ValueMetaDataCollectionSwig',
        'PropertyMetaDataCollectionSwig'][collections.indexOf(c)]}_getByIndex', argument 2 of type 'uint32_t'`);
  }
});
