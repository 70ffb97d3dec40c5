'use strict';
// The HardwarePlatform component's graphs: the device and whether a crawler sent the
// request (one component, so DeviceType "Crawler" and IsCrawler "True" always agree).
//
// User-Agent, tier by tier:
//   1. crawler tokens (tools/knowledge/crawlers: named crawlers, automated tools, generic
//      crawler words; a request carrying none is human) and the tokens of TVs, consoles
//      and other devices that also carry a phone's or a desktop's platform token
//   2. the platform's form: iPhone, iPad, Macintosh, Windows, X11, Android
// An Android request then has its model code read from the User-Agent: the code as the
// device table has it, directly followed by ")", " Build/" or ";"; else a vendor prefix,
// where "Mobile" in the request means a phone and its absence a tablet (Chrome for
// Android leaves "Mobile" out on tablets).
//
// A request with none of these, nor any word of a person's software
// (tools/knowledge/crawlers/people.js), is counted as automated. The crawler verdict's
// parts are built in graphs/crawler.js.
//
// Client hints: sec-ch-ua-model joined with sec-ch-ua-mobile ("SM-S918B" 0x1F "?1"),
// looked up whole in the device table, else by vendor prefix; an empty or unknown model
// leaves the User-Agent to answer.

const { matcher, continueAfter } = require('../matcher');
const { groupByAnchor, chooseAnchors } = require('../anchors');
const brands = require('../../knowledge/brands');
const crawler = require('./crawler');

const SEP = '\u001f';
const UNKNOWN = 'Unknown';
const TOKEN_ANCHOR = 4;
const FORM_ANCHOR = 4;
const MODEL_ANCHOR = 7;
const MOBILE_FORMS = new Set(['SmartPhone', 'Tablet', 'FeaturePhone', 'Wearable']);
// Device tokens the platform-form tier reads itself.
const FORM_TOKENS = new Set(['iPhone', 'iPad', 'iPod', 'Macintosh']);

function loadDevices() {
  const d = require('../../knowledge/devices');
  return { models: d.androidModels(), prefixes: d.vendorPrefixes(), tokens: d.deviceTokens() };
}

function hardwareProfile(reg, f) {
  const deviceType = f.deviceType || UNKNOWN;
  const vendor = f.vendor || UNKNOWN;
  const model = f.model || UNKNOWN;
  const names = f.name ? [f.name] : (model === UNKNOWN ? [UNKNOWN] : (vendor === UNKNOWN || model.startsWith(vendor) ? [model] : [`${vendor} ${model}`, model]));
  return reg.id({
    DeviceType: deviceType, HardwareVendor: vendor, HardwareModel: model, HardwareName: names,
    IsMobile: MOBILE_FORMS.has(deviceType) ? 'True' : 'False',
    IsCrawler: f.crawler ? 'True' : 'False', CrawlerName: f.crawlerName || UNKNOWN, CrawlerCategory: f.crawlerCategory || UNKNOWN,
  });
}

// A tier of tokens found by anchor. An anchor that is its whole token leads to the
// token's outcome; else its tokens are checked whole, and when none of them is there (the
// anchor stood in another text) every token of the tier is looked for whole, then the
// tier after `index` of `top`.
function tokenTier(top, index, items, width) {
  const everyToken = matcher([{ entries: items }], continueAfter(top, index));
  const entries = [];
  for (const [a, list] of groupByAnchor(items, width, { preferPrefix: true })) {
    if (list.length === 1 && list[0][0] === a) { entries.push([a, list[0][1]]); continue; }
    entries.push([a, matcher([{ entries: list }], everyToken)]);
  }
  return { entries };
}

// Crawler tokens and the tokens of devices that also carry a phone's or a desktop's
// platform token, in one tier: named crawlers and tools by their first bytes, so that a
// generic word inside a crawler's name never stands before the name.
function crawlerAndDeviceTier(reg, top, rules, devices) {
  const items = [];
  const byForm = new Map();
  for (const t of devices.tokens) {
    if (FORM_TOKENS.has(t.token)) continue;
    if (t.vendor) {
      items.push([t.token, hardwareProfile(reg, { deviceType: t.deviceType, vendor: t.vendor, model: t.model })]);
      continue;
    }
    // A token that names the form but not the maker ("Profile/MIDP-" of Java phones):
    // the maker's name, wherever it stands, completes it.
    if (!byForm.has(t.deviceType)) {
      const m = matcher([], hardwareProfile(reg, { deviceType: t.deviceType }));
      m.tiers = [brandTier(m, 0, devices, (v) => hardwareProfile(reg, { deviceType: t.deviceType, vendor: v }))];
      byForm.set(t.deviceType, m);
    }
    items.push([t.token, byForm.get(t.deviceType)]);
  }
  // A crawler's token wins over a device's wherever it stands (graphs/crawler.js).
  return crawler.crawlersFirst(top, crawler.crawlerItems(reg, top, rules, hardwareProfile), items, (m, list) => tokenTier(m, 0, list, TOKEN_ANCHOR));
}

// The model codes of an Android request. A code is found by an anchor of a few of its
// bytes, then checked whole: directly followed by ")", " B" (" Build/") or ";". A table
// model takes the table's form, else a phone's (tablets are told apart by the table's
// form rules); a vendor prefix or no model at all leaves the form to "Mobile" in the
// request. Chrome's reduced User-Agent ("Android 10; K") names no model.
function androidMatcher(reg, devices) {
  const memo = new Map();
  const top = matcher([], formMatcher(reg, UNKNOWN, memo));
  const ENDS = [')', ' B', ';'];
  const long = [];
  const short = [];
  for (const m of devices.models) {
    if (m.code.length < 3) continue;
    const to = hardwareProfile(reg, { deviceType: m.form || 'SmartPhone', vendor: m.vendor, model: m.code, name: m.name });
    (m.code.length >= MODEL_ANCHOR ? long : short).push([m.code, to]);
  }
  const anchors = chooseAnchors(long.map(([c]) => c), MODEL_ANCHOR, { preferPrefix: true });
  const groups = new Map();
  const add = (anchor, text, to) => {
    if (!groups.has(anchor)) groups.set(anchor, []);
    groups.get(anchor).push([text, to]);
  };
  for (const [code, to] of long) for (const end of ENDS) add(anchors.get(code), code + end, to);
  const entries = [];
  for (const [anchor, list] of groups) {
    if (list.length === 1 && list[0][0] === anchor) entries.push([anchor, list[0][1]]);
    else entries.push([anchor, matcher([{ entries: list }], continueAfter(top, 0))]);
  }
  entries.push(['d 10; K', formMatcher(reg, UNKNOWN, memo)]);
  // Short codes stand after "; " or a maker's name and a space; they are looked for after
  // the long ones, whose first bytes they may be ("Pixel" in "Pixel 8").
  const shortEntries = [];
  for (const [code, to] of short) for (const end of ENDS) shortEntries.push([`; ${code}${end}`, to]);
  const prefixes = devices.prefixes.map((p) => [`; ${p.prefix}`, p.form ? hardwareProfile(reg, { deviceType: p.form, vendor: p.vendor }) : formMatcher(reg, p.vendor, memo)]);
  top.tiers = [{ entries }, { cut: MODEL_ANCHOR, entries: shortEntries }, { entries: prefixes }];
  top.tiers.push(brandTier(top, 3, devices, (v) => formMatcher(reg, v, memo)));
  return top;
}

// Makers' names and their aliases as tokens: [token, vendor], each spelling checked
// against the reference browser requests.
function brandTokens(devices) {
  const models = new Map();
  for (const m of devices.models) models.set(m.vendor, (models.get(m.vendor) || 0) + 1);
  const out = new Map();
  for (const a of brands.aliases) out.set(a.token, a.vendor);
  for (const [vendor, n] of [...models].sort((a, b) => (a[0] < b[0] ? -1 : 1))) {
    if (n < brands.MIN_MODELS || vendor === UNKNOWN || vendor === 'Apple') continue;
    const spellings = new Set([vendor, vendor.toUpperCase(), vendor[0].toUpperCase() + vendor.slice(1).toLowerCase()]);
    if (vendor.length >= 5) spellings.add(vendor.toLowerCase());
    for (const t of spellings) {
      if (t.length < 4 || out.has(t)) continue;
      out.set(t, vendor);
    }
  }
  return [...out];
}

// A maker's tier of tokens, where the names of browsers that carry a maker's name
// ("SamsungBrowser/" runs on other makers' phones too) name no maker.
function brandTier(top, index, devices, outcomeOf) {
  const items = brandTokens(devices).map(([t, v]) => [t, outcomeOf(v)]);
  for (const t of brands.notMakers) items.push([t, continueAfter(top, index)]);
  return tokenTier(top, index, items, TOKEN_ANCHOR);
}

// Phone or tablet by "Mobile" in the request, for one vendor.
function formMatcher(reg, vendor, memo) {
  if (!memo.has(vendor)) {
    memo.set(vendor, matcher([{ entries: [[' Mobile', hardwareProfile(reg, { deviceType: 'SmartPhone', vendor })]] }],
      hardwareProfile(reg, { deviceType: 'Tablet', vendor })));
  }
  return memo.get(vendor);
}

function userAgentMatcher(reg, { crawlerExclude } = {}) {
  const devices = loadDevices();
  const rules = crawler.loadRules(crawlerExclude);
  const top = matcher([], reg.unknown);
  const tiers = [crawlerAndDeviceTier(reg, top, rules, devices)];
  // The platform's form.
  const android = androidMatcher(reg, devices);
  const windowsPhone = matcher([], hardwareProfile(reg, { deviceType: 'SmartPhone' }));
  windowsPhone.tiers = [brandTier(windowsPhone, 0, devices, (v) => hardwareProfile(reg, { deviceType: 'SmartPhone', vendor: v }))];
  const forms = [
    ['iPhone', hardwareProfile(reg, { deviceType: 'SmartPhone', vendor: 'Apple', model: 'iPhone' })],
    ['iPad', hardwareProfile(reg, { deviceType: 'Tablet', vendor: 'Apple', model: 'iPad' })],
    ['iPod', hardwareProfile(reg, { deviceType: 'SmartPhone', vendor: 'Apple', model: 'iPod touch' })],
    ['Macintosh', hardwareProfile(reg, { deviceType: 'Desktop', vendor: 'Apple', model: 'Macintosh' })],
    ['Windows NT', hardwareProfile(reg, { deviceType: 'Desktop' })],
    ['Windows Phone', windowsPhone],
    ['X11;', hardwareProfile(reg, { deviceType: 'Desktop' })],
    ['CrOS ', hardwareProfile(reg, { deviceType: 'Desktop' })],
    ['Android', android],
    ['Linux x86_64', hardwareProfile(reg, { deviceType: 'Desktop' })],
  ];
  tiers.push(tokenTier(top, tiers.length, forms, FORM_ANCHOR));
  // No platform's form: a maker's name still tells the vendor.
  tiers.push(brandTier(top, tiers.length, devices, (v) => hardwareProfile(reg, { vendor: v })));
  // Nothing of a person's software at all: automated (graphs/crawler.js).
  tiers.push(tokenTier(top, tiers.length, crawler.peopleItems(reg), TOKEN_ANCHOR));
  top.catchAll = crawler.automated(reg, hardwareProfile);
  top.tiers = tiers;
  return top;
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

module.exports = { userAgentMatcher, hintsMatcher };
