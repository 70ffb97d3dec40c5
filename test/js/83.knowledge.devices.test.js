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
const { build, checkPrefixes, unusable, nameKey, DAMAGED } = require('../../tools/knowledge/devices/make-android-models');

const FORMS = new Set(['SmartPhone', 'Tablet', 'SmartTV', 'Wearable', 'Console', 'Desktop', null]);
const DEVICE_TYPES = new Set(['Desktop', 'SmartPhone', 'Tablet', 'SmartTV', 'Console', 'Wearable', 'FeaturePhone']);

// The default data file walked by the test oracle (built first when missing).
let oracleCache = null;
function oracle() {
  if (!oracleCache) {
    const { loadOracle } = require('../../tools/compiler/oracle');
    let file = path.join(__dirname, '..', '..', 'data', 'default.hash');
    if (!fs.existsSync(file)) file = require('../../tools/build-default-data').buildDefaultData({ ifMissing: true, quiet: true });
    oracleCache = loadOracle(fs.readFileSync(file));
  }
  return oracleCache;
}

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
    assert.ok(m.name === null || (m.name !== '' && m.name === m.name.trim()), m.code);
    for (const text of [m.code, m.vendor, m.name || '']) assert.ok(!DAMAGED.test(text), `damaged text in ${m.code}`);
    const key = nameKey(m.vendor);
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
    ['LT26i', 'Sony', 'Xperia S', null], // listed under Sony and Sony Ericsson
    ['LM-G900N', 'LG', 'VELVET', null],
    ['SHIELD Android TV', 'NVIDIA', 'SHIELD TV', 'SmartTV'],
    // Forms from the code where the name says nothing, and words that do not make a form.
    ['Strong 2K Android TV', 'Strong', 'Strong', 'SmartTV'],
    ['IdeaTab A2107A-H', 'Lenovo', null, 'Tablet'],
    ['LG-X170fTV', 'LG', 'LG Prime II', null], // a phone with a TV tuner
    ['PadFone 2', 'ASUS', 'PadFone 2', null],
    ['Lenovo ThinkPad 13', 'Lenovo', 'Thinkpad 13 Chromebook', 'Desktop'], // a Chromebook's Android apps
    ['AOpen Chromebase Mini', 'AOpen', 'RK3288 10" Chromebase', 'Desktop'],
    ['B1-750', 'Acer', 'Iconia One 7', 'Tablet'], // a tablet line named neither Tab nor Pad
    ['Claro STB', 'Claro', 'Claro STB', 'SmartTV'], // a set-top box
    // Outside the table: the longest prefix decides.
    ['SM-X910', 'Samsung', 'Galaxy Tab S9 Ultra', 'Tablet'],
    ['SM-Z999', 'Samsung', null, null],
    ['KFTRWI', 'Amazon', null, 'Tablet'],
    ['AFTMM', 'Amazon', null, 'SmartTV'],
    ['Redmi Note 99', 'Xiaomi', null, null],
  ];
  for (const [code, vendor, name, form] of cases) {
    assert.deepEqual(devices.resolveModelCode(code), { vendor, model: code, name, form }, code);
  }
  // The compiled graph gives the same maker and, where the table fixes it, the same form,
  // in a User-Agent and in the model hint; where it does not, the request's form.
  const { detect } = oracle();
  const wrong = [];
  for (const [code, vendor, , form] of cases) {
    for (const mobile of [true, false]) {
      const ua = `Mozilla/5.0 (Linux; Android 13; ${code}) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 ${mobile ? 'Mobile ' : ''}Safari/537.36`;
      const byRequest = mobile ? 'SmartPhone' : 'Tablet';
      for (const ev of [{ 'header.user-agent': ua },
        { 'header.user-agent': 'Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36', 'header.sec-ch-ua-model': `"${code}"`, 'header.sec-ch-ua-mobile': mobile ? '?1' : '?0' }]) {
        const r = detect(ev);
        const got = [r.values('HardwareVendor')[0], r.values('DeviceType')[0]];
        const want = [vendor, form || byRequest];
        if (got.join() !== want.join()) wrong.push(`${code} (${Object.keys(ev).length > 1 ? 'hint' : 'User-Agent'}, ${mobile ? 'mobile' : 'not mobile'}): ${got} for ${want}`);
      }
    }
  }
  assert.deepEqual(wrong, []);
  // Texts that name no device, a bare prefix, and the wrong case of a prefix.
  for (const code of ['K', '', 'Android', 'SM-', 'sm-x910', undefined]) assert.equal(devices.resolveModelCode(code), null, String(code));
});

// The device tokens as the compiled graph reads them (the default data file, walked by the
// test oracle): a token of an earlier rule wins wherever it stands, and within a rule a
// token that contains another is read first.
test('device tokens and the form precedence, as the compiled graph applies them', () => {
  const tokens = devices.deviceTokens();
  const byToken = new Map(tokens.map((t) => [t.token, t]));
  assert.equal(byToken.size, tokens.length, 'tokens are unique');
  const rules = devices.formPrecedence.map((r) => r.rule);
  for (const t of tokens) {
    assert.ok(t.deviceType === null || DEVICE_TYPES.has(t.deviceType), t.token);
    assert.ok(rules.includes(t.rule), `${t.token}: rule ${t.rule}`);
  }
  for (const r of [...devices.formPrecedence, ...devices.androidPrecedence]) assert.ok(r.why && r.why.length > 20, `${r.rule} gives its reason`);
  // The HardwarePlatform headers are the hint rules, in the list's order.
  const { dataset } = require('../../tools/compiler/default-dataset');
  const hw = dataset.components.find((c) => c.name === 'HardwarePlatform');
  const headerRules = devices.formPrecedence.filter((r) => !r.headers.includes('User-Agent')).map((r) => r.headers.join('+'));
  assert.deepEqual(hw.headers.filter((h) => h.name !== 'User-Agent').map((h) => [].concat(h.name).join('+')), headerRules);

  const { detect } = oracle();
  const hardware = (ua) => {
    const r = detect({ 'header.user-agent': ua });
    const one = (p) => (r.values(p) || ['Unknown'])[0];
    return { deviceType: one('DeviceType'), vendor: one('HardwareVendor'), model: one('HardwareModel') };
  };
  const cases = [
    // User-Agent, deviceType, vendor, model ('Unknown' where nothing names one)
    ['Mozilla/5.0 (X11; Linux armv7l) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/31.0.1650.0 Safari/537.36 CrKey/1.0.999999', 'SmartTV', 'Google', 'Chromecast'],
    ['Mozilla/5.0 (Web0S; Linux/SmartTV) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/79.0.3945.79 Safari/537.36 WebAppManager', 'SmartTV', 'LG', 'Unknown'],
    ['Mozilla/5.0 (PlayStation; PlayStation 5/2.26) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.0 Safari/605.1.15', 'Console', 'Sony', 'PlayStation 5'],
    // The device rule before the platform's: Windows on an Xbox, the longer Xbox token first.
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64; Xbox; Xbox Series X) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/48.0.2564.82 Safari/537.36 Edge/20.02', 'Console', 'Microsoft', 'Xbox Series X'],
    ['Mozilla/5.0 (New Nintendo 3DS like iPhone) AppleWebKit/536.30 (KHTML, like Gecko) NX/3.0.0.5.15 Mobile NintendoBrowser/1.3.10126.EU', 'Console', 'Nintendo', 'New Nintendo 3DS'],
    // The maker's Lumia token wins over the Windows Phone and Android tokens before it.
    ['Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1; Microsoft; Lumia 950) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0.2743.116 Mobile Safari/537.36 Edge/15.15063', 'SmartPhone', 'Microsoft', 'Unknown'],
    ['Mozilla/5.0 (Mobile; Windows Phone 8.1; Android 4.0; ARM; Trident/7.0; Touch; rv:11.0; IEMobile/11.0; NOKIA; Lumia 930) like iPhone OS 7_0_3 Mac OS X AppleWebKit/537 (KHTML, like Gecko) Mobile Safari/537', 'SmartPhone', 'Nokia', 'Unknown'],
    // A smartphone platform before the Java ME it also names; a feature phone's maker by name.
    ['Mozilla/5.0 (SymbianOS/9.2; U; Series60/3.1 NokiaN95/11.0.026; Profile/MIDP-2.0 Configuration/CLDC-1.1) AppleWebKit/413 (KHTML, like Gecko) Safari/413', 'SmartPhone', 'Nokia', 'Unknown'],
    ['Nokia6300/2.0 (05.00) Profile/MIDP-2.0 Configuration/CLDC-1.1', 'FeaturePhone', 'Nokia', 'Unknown'],
    // KaiOS says Android too: the feature-phone rule stands before the platform's.
    ['Mozilla/5.0 (Mobile; LYF/F300B/LYF-F300B-001-01-15-130718-i;Android; rv:48.0) Gecko/48.0 Firefox/48.0 KAIOS/2.5', 'FeaturePhone', 'Unknown', 'Unknown'],
    ['Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1', 'Tablet', 'Apple', 'iPad'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15', 'Desktop', 'Apple', 'Macintosh'],
    // Android: the table's form, else the request's (Chrome leaves "Mobile" out on tablets).
    ['Mozilla/5.0 (Linux; Android 13; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36', 'SmartPhone', 'Samsung', 'SM-S918B'],
    ['Mozilla/5.0 (Linux; Android 11; M2101K6G) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36', 'Tablet', 'Xiaomi', 'M2101K6G'],
    ['Mozilla/5.0 (Linux; Android 11; M2101K6G) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36', 'SmartPhone', 'Xiaomi', 'M2101K6G'],
    ['Dalvik/2.1.0 (Linux; U; Android 11; M2101K6G Build/RKQ1.200826.002)', 'SmartPhone', 'Xiaomi', 'M2101K6G'],
  ];
  const wrong = [];
  for (const [ua, deviceType, vendor, model] of cases) {
    const got = hardware(ua);
    const want = { deviceType, vendor, model };
    if (JSON.stringify(got) !== JSON.stringify(want)) wrong.push(`${ua}\n  got ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
  }
  assert.deepEqual(wrong, []);
});
