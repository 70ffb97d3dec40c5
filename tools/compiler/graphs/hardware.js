'use strict';
// The HardwarePlatform component's graphs: the device and whether a crawler sent the
// request (one component, so DeviceType "Crawler" and IsCrawler "True" always agree).
//
// The order of the evidence is the form precedence of tools/knowledge/devices/precedence.js:
// userAgentMatcher builds one tier per User-Agent rule, in the list's order, and the
// HardwarePlatform headers follow its hint rules (checked by the knowledge tests).
//
// User-Agent rules: crawler tokens (tools/knowledge/crawlers: named crawlers, automated
// tools, generic crawler words; a request carrying none is human), then the device tokens
// of tools/knowledge/devices/tokens.js rule by rule (device, deviceClass, featurePhone,
// platform), then a maker's name alone, then the words of a person's software
// (tools/knowledge/crawlers/people.js): a request with none of these is automated.
// An Android request then has its model code read from the User-Agent: the code as the
// device table has it, directly followed by ")", " Build/" or ";"; else the naming
// conventions of TVs, boxes and Chromebooks; else a vendor prefix; the form the table or
// prefix leaves open comes from the request (androidPrecedence).
//
// The crawler verdict's parts (crawler tokens, people's software, the catch-all) are built
// in graphs/crawler.js.
//
// Client hints: sec-ch-ua-form-factors with sec-ch-ua-model and sec-ch-ua-mobile, then
// sec-ch-ua-model with sec-ch-ua-mobile ("SM-S918B" 0x1F "?1"), each model looked up whole
// in the device table, else by vendor prefix, quoted as a structured-field string or bare as
// logs and proxies pass it on; an empty or unknown model leaves the next header to answer.

const { matcher, continueAfter } = require('../matcher');
const { groupByAnchor, chooseAnchors } = require('../anchors');
const brands = require('../../knowledge/brands');
const { formPrecedence } = require('../../knowledge/devices/precedence');
const { androidConventions } = require('../../knowledge/devices/conventions');
const crawler = require('./crawler');

const SEP = '\u001f';
const UNKNOWN = 'Unknown';
const TOKEN_ANCHOR = 4;
const FORM_ANCHOR = 4;
const MODEL_ANCHOR = 7;
const GATE_ANCHOR = 4;
const SHORT_CODE_GATE = 6;
const MOBILE_FORMS = new Set(['SmartPhone', 'Tablet', 'FeaturePhone', 'Wearable']);

function loadDevices() {
  const d = require('../extra').devices; // tools/knowledge/devices, with a build's extra tables
  return { models: d.androidModels(), prefixes: d.vendorPrefixes(), tokens: d.deviceTokens() };
}

function loadCrawlers(exclude) {
  return require('../extra').crawlerRules({ excludePatterns: exclude || new Set() }); // with a build's extra tables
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
// tier after `index` of `top`. The tokens in `rare` take their anchors by `references`
// instead of people's requests alone; the others keep theirs, so that which token an
// anchor found first stands for does not change for them.
function tokenTier(top, index, items, width, { rare = null, references = null } = {}) {
  // The look for every token whole, after an anchor misled, takes its anchors by the same texts.
  const everyToken = matcher([{ entries: items, ...(references ? { references } : {}) }], continueAfter(top, index));
  everyToken.name = 'everyToken';
  const entries = [];
  let groups = groupByAnchor(items, width, { preferPrefix: true });
  if (rare && rare.size) {
    const tokens = items.map(([t]) => t);
    const plain = chooseAnchors(tokens, width, { preferPrefix: true });
    const rarer = chooseAnchors(tokens, width, { preferPrefix: true, references });
    groups = new Map();
    for (const item of items) {
      const a = (rare.has(item[0]) ? rarer : plain).get(item[0]) || item[0];
      if (!groups.has(a)) groups.set(a, []);
      groups.get(a).push(item);
    }
  }
  // A token that holds another token of the group's ("SonyEricsson" holds "Sony") is checked
  // with it, longer first, wherever its own anchor stands.
  const holders = (list) => {
    const own = new Set(list.map(([t]) => t));
    const more = items.filter(([t]) => !own.has(t) && list.some(([x]) => x.length < t.length && t.includes(x)));
    return more.length ? [...list, ...more] : list;
  };
  for (const [a, list] of groups) {
    if (list.length === 1 && list[0][0] === a && !holders(list)[1]) { entries.push([a, list[0][1]]); continue; }
    entries.push([a, matcher([{ entries: rare ? holders(list) : list }], everyToken)]);
  }
  return { entries };
}

// The crawler tokens and the device tokens of the device, deviceClass and featurePhone
// rules in one tier, read in one scan: named crawlers and tools by their first bytes, so
// that a generic word inside a crawler's name never stands before the name; a crawler's
// token wins over a device's wherever it stands (graphs/crawler.js). A token of a later device rule then looks for the tokens of
// the earlier device rules anywhere in the request ("Windows Phone ... Microsoft; Lumia",
// "Profile/MIDP-2.0 ... Series60/3.1"), so that the rule order holds wherever they stand.
function crawlerAndDeviceTier(reg, top, rules, devices, memo) {
  const items = [];
  // A token with `unless` texts (a maker's phone prefix, Silk) in a request that carries
  // one of them too: the platform's rule.
  const platformChecked = new Map();
  const unlessPlatform = (texts, to) => {
    const key = `${texts.join('\u0000')}\u0001`;
    if (!platformChecked.has(key)) platformChecked.set(key, new Map());
    const byOutcome = platformChecked.get(key);
    if (!byOutcome.has(to)) byOutcome.set(to, Object.assign(matcher([{ entries: texts.map((t) => [t, continueAfter(top, 0)]) }], to), { name: 'unlessPlatform' }));
    return byOutcome.get(to);
  };
  const earlier = [];
  const byRule = [];
  for (const rule of DEVICE_RULES) {
    const tokens = devices.tokens.filter((t) => t.rule === rule);
    const own = tokens.map((t) => [t.token, t.unless ? unlessPlatform(t.unless, deviceOutcome(reg, devices, memo, t)) : deviceOutcome(reg, devices, memo, t)]);
    const checked = new Map();
    const withEarlier = (to) => {
      if (!earlier.length) return to;
      if (!checked.has(to)) checked.set(to, anchoredCheck(earlier.slice(), to));
      return checked.get(to);
    };
    for (const [token, to] of own) items.push([token, withEarlier(to)]);
    // What the rule's tokens look for before their outcome: the earlier rules' tokens, the
    // platforms of their `unless`.
    byRule.push({ tokens: new Set(tokens.map((t) => t.token)), earlier: earlier.map(([t]) => t), unless: [...new Set(tokens.flatMap((t) => t.unless || []))],
      plain: new Map(tokens.map((t) => [t.token, deviceOutcome(reg, devices, memo, t)])), own: new Map(own) });
    earlier.push(...own);
  }
  // Where none of a rule's texts (nor a crawler token) is in the request, its tokens lead
  // straight to their outcomes; the other rules' tokens keep their checks.
  // The first rule's tokens look for nothing before their outcome but Silk's platforms: a
  // scan of their own would replace the second look and save none.
  const checks = byRule.slice(1).map((r) => ({ tokens: r.tokens, earlier: r.earlier, unless: r.unless,
    items: items.map(([t, to]) => [t, r.plain.has(t) ? r.plain.get(t) : to]),
    unlessItems: items.map(([t, to]) => [t, r.own.has(t) ? r.own.get(t) : to]) }));
  const references = crawlerTierReferences(devices);
  // A crawler's token wins over a device's wherever it stands (graphs/crawler.js).
  return crawler.crawlersFirst(top, (human) => crawler.crawlerItems(reg, top, rules, hardwareProfile, human), items,
    (m, list, crawlerTokens) => tokenTier(m, 0, list, TOKEN_ANCHOR, { rare: crawlerTokens, references }),
    { checks, gate: (texts, hit, miss, only) => anchorGate(texts, hit, miss, references, only) });
}

// One scan for an anchor of any of `texts`: found, `hit` (which looks for the texts as
// they are); none there, none of the texts is in the request: `miss`. An anchor that
// stands only for texts of `only` ({texts, hit}) leads to `only.hit` instead. The anchors
// are shared between texts where they can be, so that the node stays small.
function anchorGate(texts, hit, miss, references, only = null) {
  const byAnchor = groupByAnchor([...new Set(texts)].map((t) => [t]), GATE_ANCHOR, { share: true, references });
  const entries = [...byAnchor].sort((x, y) => (x[0] < y[0] ? -1 : 1))
    .map(([a, list]) => [a, only && list.every(([t]) => only.texts.has(t)) ? only.hit : hit]);
  return Object.assign(matcher([{ entries }], miss), { name: 'afterDevice' });
}

// The texts the crawler tokens' anchors should rarely stand in: people's requests, and the
// product and platform tokens of people's software, the words of people.js and the
// makers' names beside them. Old phones' and apps' words ("Opera Mini/", "Profile/MIDP-2.0",
// "Java", "NOKIA") are rare in the request corpora, so anchors such as "Oper" of
// "Operator/" looked rare and stood in a fifth of the long-tail requests, each then
// looking for every token whole.
// By the device tables (a build with extra tables names other makers).
const tierReferences = new WeakMap();
function crawlerTierReferences(devices) {
  if (!tierReferences.has(devices)) {
    const human = require('../../knowledge/crawlers/human');
    const people = require('../../knowledge/crawlers').peopleRules().flatMap((r) => r.tokens);
    tierReferences.set(devices, [...human.humanUserAgents(), ...human.browserTokens, ...people, ...brandTokens(devices).map(([t]) => t)]);
  }
  return tierReferences.get(devices);
}

// People's requests and the product and platform tokens and words of people's software,
// without the makers' names, which model codes hold ("MediaPad X1 7.0").
let softwareReferences = null;
function peopleSoftwareReferences() {
  if (!softwareReferences) {
    const human = require('../../knowledge/crawlers/human');
    const people = require('../../knowledge/crawlers').peopleRules().flatMap((r) => r.tokens);
    softwareReferences = [...human.humanUserAgents(), ...human.browserTokens, ...people];
  }
  return softwareReferences;
}

// The device rules read with the crawler tokens, in the order of the form precedence.
const DEVICE_RULES = ['device', 'deviceClass', 'featurePhone'];

// Looks for any of `items` ([token, outcome]) anywhere in the request, by anchors; none
// there: `miss`.
function anchoredCheck(items, miss) {
  const every = matcher([{ entries: items }], miss);
  const entries = [];
  for (const [a, list] of groupByAnchor(items, TOKEN_ANCHOR, { preferPrefix: true })) {
    if (list.length === 1 && list[0][0] === a) { entries.push([a, list[0][1]]); continue; }
    entries.push([a, matcher([{ entries: list }], every)]);
  }
  return Object.assign(matcher([{ entries }], miss), { name: 'earlierRules' });
}

function deviceOutcome(reg, devices, memo, t) {
  if (t.vendor) return hardwareProfile(reg, { deviceType: t.deviceType, vendor: t.vendor, model: t.model });
  return formWithMaker(reg, devices, memo, t.deviceType);
}

// A form whose maker another text of the request names ("Profile/MIDP-" of Java phones,
// "HbbTV/1.5.1 (+DRM; Samsung; ...)"): the maker's name, wherever it stands, completes it.
function formWithMaker(reg, devices, memo, deviceType, vendor = null) {
  const key = `maker:${deviceType}:${vendor}`;
  if (!memo.has(key)) {
    const m = matcher([], hardwareProfile(reg, { deviceType, vendor }));
    m.name = `maker:${deviceType}`;
    if (!vendor) m.tiers = [brandTier(m, 0, devices, (v) => hardwareProfile(reg, { deviceType, vendor: v }))];
    memo.set(key, m);
  }
  return memo.get(key);
}

// The platform rule's tokens as a tier.
function platformTier(reg, top, index, devices, android, memo) {
  const items = [];
  for (const t of devices.tokens) {
    if (t.rule !== 'platform') continue;
    let to;
    if (t.android) to = android;
    else if (t.token === 'Darwin/' || t.token === 'CFNetwork/') to = appleNetworkMatcher(reg, memo);
    else if (t.tizen) to = tizenMatcher(reg, t.vendor);
    // A platform's form names the device without its maker (a desktop's maker is not in
    // its requests): no maker's name is looked for.
    else to = hardwareProfile(reg, { deviceType: t.deviceType, vendor: t.vendor, model: t.model });
    items.push([t.token, to]);
  }
  return tokenTier(top, index, items, FORM_ANCHOR);
}

// Tizen outside TVs: a watch by Samsung's SM-R watch series, else a phone by " Mobile".
function tizenMatcher(reg, vendor) {
  return matcher([{ entries: [['SM-R', hardwareProfile(reg, { deviceType: 'Wearable', vendor })]] },
    { entries: [[' Mobile', hardwareProfile(reg, { deviceType: 'SmartPhone', vendor })]] }], hardwareProfile(reg, { vendor }));
}

// Apps over Apple's network stack: Apple's, a Mac when the request names the Mac's
// architecture ("Darwin/21.6.0 (x86_64)"); a Mac model identifier is read by the device rule.
function appleNetworkMatcher(reg, memo) {
  if (!memo.has('apple-network')) {
    const mac = hardwareProfile(reg, { deviceType: 'Desktop', vendor: 'Apple', model: 'Macintosh' });
    memo.set('apple-network', matcher([{ entries: ['(x86_64)', '(i386)', '(arm64)', '(arm64e)', '(Mac'].map((t) => [t, mac]) }],
      hardwareProfile(reg, { vendor: 'Apple' })));
  }
  return memo.get('apple-network');
}

// The model codes of an Android request (androidPrecedence). A code is found by an anchor
// of a few of its bytes, then checked whole: directly followed by ")", " B" (" Build/") or
// ";". A table model takes the table's form; a code the table gives no form, a vendor
// prefix that fixes none, a maker's name or no model at all leave the form to the request.
// Chrome's reduced User-Agent ("Android 10; K") names no model.
function androidMatcher(reg, devices, memo) {
  const top = matcher([], formMatcher(reg, UNKNOWN, memo));
  top.name = 'android';
  const ENDS = [')', ' B', ';'];
  const long = [];
  const short = [];
  for (const m of devices.models) {
    if (m.code.length < 3) continue;
    const fields = { vendor: m.vendor, model: m.code, name: m.name };
    const to = m.form ? hardwareProfile(reg, { ...fields, deviceType: m.form })
      : requestForm(hardwareProfile(reg, { ...fields, deviceType: 'SmartPhone' }), hardwareProfile(reg, { ...fields, deviceType: 'Tablet' }));
    (m.code.length >= MODEL_ANCHOR ? long : short).push([m.code, to]);
  }
  const anchors = chooseAnchors(long.map(([c]) => c), MODEL_ANCHOR, { preferPrefix: true, references: peopleSoftwareReferences() });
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
  const conventions = androidConventions.map((c) => [c.token, formWithMaker(reg, devices, memo, c.deviceType)]);
  const prefixes = [];
  const samsungSeries = [];
  for (const p of devices.prefixes) {
    const to = p.form ? hardwareProfile(reg, { deviceType: p.form, vendor: p.vendor }) : formMatcher(reg, p.vendor, memo);
    if (p.prefix === 'SAMSUNG') continue;
    prefixes.push([`; ${p.prefix}`, to]);
    if (p.vendor === 'Samsung') samsungSeries.push([`SAMSUNG ${p.prefix}`, to]);
  }
  // Samsung's own browser puts the maker before the code: "(Linux; Android 9; SAMSUNG
  // SM-G960F)"; the series after it then counts, not the bare "SAMSUNG".
  prefixes.push(['; SAMSUNG', matcher([{ entries: samsungSeries }], formMatcher(reg, 'Samsung', memo))]);
  top.tiers = [{ entries }, { cut: MODEL_ANCHOR, entries: shortEntries }];
  top.tiers.push(tokenTier(top, top.tiers.length, conventions, TOKEN_ANCHOR));
  top.tiers.push({ entries: prefixes, references: crawlerTierReferences(devices) });
  top.tiers.push(brandTier(top, top.tiers.length, devices, (v) => formMatcher(reg, v, memo)));
  // Most Android requests whose code the table lacks name none of the later tiers either
  // (an app's or an old phone's request): one scan for all four before they are read.
  // The walk comes here only after an Android platform token, so the request is at least
  // that long (which lets the gate hold the three-byte makers' names too).
  const atLeast = Math.min(...devices.tokens.filter((t) => t.android).map((t) => t.token.length));
  top.gates = [{ from: 1, to: 1, width: SHORT_CODE_GATE, references: peopleSoftwareReferences() },
    { from: 2, to: top.tiers.length - 1, width: GATE_ANCHOR, evidenceAtLeast: atLeast, references: peopleSoftwareReferences() }];
  return top;
}

// The form an Android request gives a device the tables leave open: " Mobile" (Chrome,
// Firefox and the stock browser on phones) a phone, Firefox's "Tablet;" a tablet, a
// browser's "Safari/" without " Mobile" before it a tablet (Chrome leaves "Mobile" out on
// tablets), nothing of these (an app's HTTP library) a phone. The three texts are of one
// length, so one node reads them and the first in the request wins.
function requestForm(phone, tablet) {
  return matcher([{ entries: [[' Mobile', phone], ['Tablet;', tablet], ['Safari/', tablet]] }], phone);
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
  return tokenTier(top, index, items, TOKEN_ANCHOR, { rare: new Set(items.map(([t]) => t)), references: peopleSoftwareReferences() });
}

// The request's form (requestForm) for one vendor.
function formMatcher(reg, vendor, memo) {
  const key = `form:${vendor}`;
  if (!memo.has(key)) {
    memo.set(key, requestForm(hardwareProfile(reg, { deviceType: 'SmartPhone', vendor }), hardwareProfile(reg, { deviceType: 'Tablet', vendor })));
  }
  return memo.get(key);
}

function userAgentMatcher(reg, { crawlerExclude } = {}) {
  const devices = loadDevices();
  const rules = loadCrawlers(crawlerExclude);
  const memo = new Map();
  const top = matcher([], reg.unknown);
  top.name = 'hardware';
  const android = androidMatcher(reg, devices, memo);
  const build = {
    // The crawler rule and the device rules after it: one tier (crawlerAndDeviceTier).
    crawler: () => crawlerAndDeviceTier(reg, top, rules, devices, memo),
    platform: (index) => platformTier(reg, top, index, devices, android, memo),
    // No platform's form: a maker's name still tells the vendor.
    maker: (index) => brandTier(top, index, devices, (v) => hardwareProfile(reg, { vendor: v })),
    // Nothing of a person's software at all: automated.
    people: (index) => tokenTier(top, index, crawler.peopleItems(reg), TOKEN_ANCHOR),
  };
  const tiers = [];
  for (const r of formPrecedence) {
    if (!r.headers.includes('User-Agent') || DEVICE_RULES.includes(r.rule)) continue;
    if (!build[r.rule]) throw new Error(`the form rule ${r.rule} has no User-Agent tier`);
    tiers.push(build[r.rule](tiers.length));
  }
  top.catchAll = crawler.automated(reg, hardwareProfile);
  top.tiers = tiers;
  return top;
}

// A model hint's code as a structured-field string ("SM-X710") or bare, as logs and
// proxies pass the value on (SM-X710), followed by `after`.
const modelTexts = (code, after) => [`"${code}"${after}`, `${code}${after}`];

function hintsMatcher(reg) {
  const devices = loadDevices();
  const entries = [];
  for (const m of devices.models) {
    for (const [flag, form] of [['?1', 'SmartPhone'], ['?0', 'Tablet']]) {
      const to = hardwareProfile(reg, { deviceType: m.form || form, vendor: m.vendor, model: m.code, name: m.name });
      for (const text of modelTexts(m.code, `${SEP}${flag}`)) entries.push([text, to]);
    }
  }
  const prefixes = [];
  for (const p of devices.prefixes) {
    const flags = matcher([{ entries: [[`${SEP}?1`, hardwareProfile(reg, { deviceType: p.form || 'SmartPhone', vendor: p.vendor })],
      [`${SEP}?0`, hardwareProfile(reg, { deviceType: p.form || 'Tablet', vendor: p.vendor })]] }],
    hardwareProfile(reg, { vendor: p.vendor }));
    prefixes.push([`"${p.prefix}`, flags]);
    if (p.prefix.length >= 3) prefixes.push([`${SEP}${p.prefix}`, flags]);
  }
  return matcher([{ entries }, { entries: prefixes }], reg.unknown);
}

// sec-ch-ua-form-factors joined with sec-ch-ua-model and sec-ch-ua-mobile ("Tablet" 0x1F
// "SM-X710" 0x1F "?0"). The factors as Chromium names them; of several, the first of
// FACTORS counts. A phone's or tablet's model is looked up in the device table (maker,
// model, name), else by vendor prefix, else the form stands alone; a watch's, an
// e-reader's only by vendor prefix, and a desktop's factor only together with a vendor
// prefix: a desktop with no known maker leaves the next header to answer (the User-Agent
// names a Mac's maker). Automotive and XR name
// no DeviceType: the next header answers.
const FACTORS = [['Watch', 'Wearable'], ['EInk', 'Tablet'], ['Tablet', 'Tablet'], ['Mobile', 'SmartPhone'], ['Desktop', 'Desktop']];
const FULL_MODEL_FORMS = new Set(['SmartPhone', 'Tablet']);

function formFactorsMatcher(reg) {
  const devices = loadDevices();
  const byForm = new Map();
  const modelMatcher = (form) => {
    if (byForm.has(form)) return byForm.get(form);
    const tiers = [];
    if (FULL_MODEL_FORMS.has(form)) {
      const entries = [];
      for (const m of devices.models) {
        const to = hardwareProfile(reg, { deviceType: form, vendor: m.vendor, model: m.code, name: m.name });
        // Browsers send the factors and the model together, as structured-field strings.
        entries.push([`${SEP}"${m.code}"${SEP}`, to]);
      }
      tiers.push({ entries });
    }
    const prefixes = [];
    for (const p of devices.prefixes) {
      const to = hardwareProfile(reg, { deviceType: form, vendor: p.vendor });
      prefixes.push([`${SEP}"${p.prefix}`, to]);
      if (p.prefix.length >= 3) prefixes.push([`${SEP}${p.prefix}`, to]);
    }
    tiers.push({ entries: prefixes });
    const m = matcher(tiers, form === 'Desktop' ? reg.unknown : hardwareProfile(reg, { deviceType: form }));
    byForm.set(form, m);
    return m;
  };
  const tiers = FACTORS.map(([factor, form]) => {
    if (form !== 'Desktop') return { entries: [`"${factor}"`, `${factor},`, `${factor}${SEP}`].map((t) => [t, modelMatcher(form)]) };
    // A desktop's factor is read together with its maker's prefix, so that without one no
    // node of this graph matches and the next header answers.
    const entries = [];
    for (const p of devices.prefixes) {
      const to = hardwareProfile(reg, { deviceType: form, vendor: p.vendor });
      entries.push([`${factor}"${SEP}"${p.prefix}`, to], [`${factor}${SEP}${p.prefix}`, to]);
    }
    return { entries };
  });
  return matcher(tiers, reg.unknown);
}

module.exports = { userAgentMatcher, hintsMatcher, formFactorsMatcher };
