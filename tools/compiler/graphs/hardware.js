'use strict';
// The HardwarePlatform component's graphs: the device and whether a crawler sent the
// request (one component, so DeviceType "Crawler" and IsCrawler "True" always agree).
//
// User-Agent, tier by tier:
//   1. crawler tokens (tools/knowledge/crawlers): named crawlers and automated tools, then
//      generic crawler words; a request carrying none is human
//   2. device tokens of TVs, consoles and other devices that also carry a phone or
//      desktop platform's token (tools/knowledge/devices tokens)
//   3. the platform's form: iPhone, iPad, Macintosh, Windows, X11, Android
// An Android request then has its model code read from the User-Agent: the code as the
// device table has it, directly followed by ")", " Build/" or ";"; else a vendor prefix;
// the form from the table, else "Mobile" in the request means a phone, its absence a
// tablet (Chrome for Android leaves "Mobile" out on tablets).
//
// Client hints: sec-ch-ua-model joined with sec-ch-ua-mobile ("SM-S918B" 0x1F "?1"),
// looked up whole in the device table, else by vendor prefix; an empty or unknown model
// leaves the User-Agent to answer.

const { matcher, continueAfter } = require('../matcher');
const { chooseAnchors } = require('../anchors');

const SEP = '\u001f';
const UNKNOWN = 'Unknown';
const CRAWLER_ANCHOR = 5;
const GENERIC_ANCHOR = 4;
const FORM_ANCHOR = 4;
const MODEL_CUT = 8;
const MOBILE_FORMS = new Set(['SmartPhone', 'Tablet', 'FeaturePhone', 'Wearable']);

function loadDevices() {
  const d = require('../../knowledge/devices');
  return { models: d.androidModels(), prefixes: d.vendorPrefixes(), tokens: d.deviceTokens() };
}

function loadCrawlers(exclude) {
  return require('../../knowledge/crawlers').crawlerRules({ excludePatterns: exclude || new Set() });
}

function hardwareProfile(reg, f) {
  const deviceType = f.deviceType || UNKNOWN;
  const vendor = f.vendor || UNKNOWN;
  const model = f.model || UNKNOWN;
  const names = f.name ? [f.name] : (model === UNKNOWN ? [UNKNOWN] : (vendor === UNKNOWN || model.startsWith(vendor) ? [model] : [`${vendor} ${model}`]));
  return reg.id({
    DeviceType: deviceType, HardwareVendor: vendor, HardwareModel: model, HardwareName: names,
    IsMobile: MOBILE_FORMS.has(deviceType) ? 'True' : 'False',
    IsCrawler: f.crawler ? 'True' : 'False', CrawlerName: f.crawlerName || UNKNOWN,
  });
}

// A tier of tokens found by anchor; each anchor checks its tokens whole unless the anchor
// is the whole token, and goes on with the tier after `index` when none is there.
function tokenTier(top, index, items, width) {
  const anchors = chooseAnchors(items.map(([t]) => t), width, { preferPrefix: true });
  const groups = new Map();
  const whole = [];
  for (const item of items) {
    const a = anchors.get(item[0]);
    if (!a) { whole.push(item); continue; }
    if (!groups.has(a)) groups.set(a, []);
    groups.get(a).push(item);
  }
  const entries = [];
  for (const [a, list] of groups) {
    if (list.length === 1 && list[0][0] === a) { entries.push([a, list[0][1]]); continue; }
    entries.push([a, matcher([{ entries: list }], continueAfter(top, index))]);
  }
  for (const item of whole) entries.push(item);
  return { entries };
}

function crawlerTiers(reg, top, rules, first) {
  const named = [];
  const generic = [];
  for (const r of rules) {
    const to = hardwareProfile(reg, { deviceType: 'Crawler', crawler: true, crawlerName: r.name || UNKNOWN });
    for (const t of r.tokens) (r.tier === 'generic' ? generic : named).push([t, to]);
  }
  return [tokenTier(top, first, named, CRAWLER_ANCHOR), tokenTier(top, first + 1, generic, GENERIC_ANCHOR)];
}

// The model codes of an Android request, for requests with "Mobile" (`phone`) or
// without: a table model takes the table's form, else the request's.
function androidMatcher(reg, devices, phone) {
  const form = phone ? 'SmartPhone' : 'Tablet';
  const models = [];
  for (const m of devices.models) {
    if (m.code.length < 3) continue;
    const to = hardwareProfile(reg, { deviceType: m.form || form, vendor: m.vendor, model: m.code, name: m.name });
    for (const end of [')', ' Build/', ';']) {
      const text = m.code + end;
      models.push([text.length >= MODEL_CUT ? text : `; ${text}`, to]);
    }
  }
  const prefixes = devices.prefixes.map((p) => [`; ${p.prefix}`, hardwareProfile(reg, { deviceType: p.form || form, vendor: p.vendor })]);
  return matcher([{ cut: MODEL_CUT, entries: models }, { entries: prefixes }], hardwareProfile(reg, { deviceType: form }));
}

function userAgentMatcher(reg, { crawlerExclude } = {}) {
  const devices = loadDevices();
  const rules = loadCrawlers(crawlerExclude);
  const top = matcher([], reg.unknown);
  const tiers = crawlerTiers(reg, top, rules, 0);
  // Devices whose token stands beside another platform's.
  const deviceItems = devices.tokens.map((t) => [t.token, hardwareProfile(reg, { deviceType: t.deviceType, vendor: t.vendor, model: t.model })]);
  tiers.push(tokenTier(top, tiers.length, deviceItems.filter(([t]) => !FORM_TOKENS.has(t)), FORM_ANCHOR));
  // The platform's form.
  const android = splitAndroid(reg, devices);
  const forms = [
    ['iPhone', hardwareProfile(reg, { deviceType: 'SmartPhone', vendor: 'Apple', model: 'iPhone' })],
    ['iPad', hardwareProfile(reg, { deviceType: 'Tablet', vendor: 'Apple', model: 'iPad' })],
    ['iPod', hardwareProfile(reg, { deviceType: 'SmartPhone', vendor: 'Apple', model: 'iPod touch' })],
    ['Macintosh', hardwareProfile(reg, { deviceType: 'Desktop', vendor: 'Apple', model: 'Macintosh' })],
    ['Windows NT', hardwareProfile(reg, { deviceType: 'Desktop' })],
    ['Windows Phone', hardwareProfile(reg, { deviceType: 'SmartPhone' })],
    ['X11;', hardwareProfile(reg, { deviceType: 'Desktop' })],
    ['CrOS ', hardwareProfile(reg, { deviceType: 'Desktop' })],
    ['Android', android],
    ['Linux x86_64', hardwareProfile(reg, { deviceType: 'Desktop' })],
  ];
  tiers.push(tokenTier(top, tiers.length, forms, FORM_ANCHOR));
  top.tiers = tiers;
  return top;
}

const FORM_TOKENS = new Set(['iPhone', 'iPad', 'iPod', 'Macintosh']);

// Android requests with "Mobile" are phones, without it tablets, unless the device table
// says otherwise.
function splitAndroid(reg, devices) {
  const phone = androidMatcher(reg, devices, true);
  const tablet = androidMatcher(reg, devices, false);
  return matcher([{ entries: [[' Mobile', phone]] }], tablet);
}

function hintsMatcher(reg) {
  const devices = loadDevices();
  const entries = [];
  for (const m of devices.models) {
    for (const [flag, form] of [['?1', 'SmartPhone'], ['?0', 'Tablet']]) {
      entries.push([`"${m.code}"${SEP}${flag}`, hardwareProfile(reg, { deviceType: m.form || form, vendor: m.vendor, model: m.code, name: m.name })]);
    }
  }
  const prefixes = [];
  for (const p of devices.prefixes) {
    const flags = matcher([{ entries: [[`${SEP}?1`, hardwareProfile(reg, { deviceType: p.form || 'SmartPhone', vendor: p.vendor })],
      [`${SEP}?0`, hardwareProfile(reg, { deviceType: p.form || 'Tablet', vendor: p.vendor })]] }],
    hardwareProfile(reg, { vendor: p.vendor }));
    prefixes.push([`"${p.prefix}`, flags]);
  }
  return matcher([{ entries }, { entries: prefixes }], reg.unknown);
}

module.exports = { userAgentMatcher, hintsMatcher, hardwareProfile };
