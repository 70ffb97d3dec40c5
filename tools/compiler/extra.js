'use strict';
// A user's own tables beside the stock ones of tools/knowledge: the graphs read the
// browser, crawler, device and platform tables through this module, which gives the stock
// tables, or, while withExtraTables runs a build, the stock tables with the extra entries
// merged in. An extra entry wins where it conflicts with a stock one: a token, brand, model
// code, prefix or hint it names is taken out of the stock entries (an entry left with
// nothing to match by is dropped), and the extra entries come first in their tables.
//
// The extra tables are a module (see docs/compiler.md):
//   browsers   [entries in the shape of tools/knowledge/browsers.js], tier 'app', 'browser'
//              or 'legacy' ('engine', 'safari' and 'webview' are the base products' own rules)
//   crawlers   [{ name, tokens }]: name null for a generic word (CrawlerName "Unknown")
//   devices    { models: [{ code, vendor, name, form }], prefixes: [{ prefix, vendor, form }],
//                tokens: [{ token, deviceType, vendor, model }] } (tools/knowledge/devices)
//   platforms  { userAgent: [{ name, vendor, tier, tokens, versions }], hints: [{ hint, name,
//                vendor, version, majors }] } (tools/knowledge/platforms.js)
// Every key is optional.

const path = require('node:path');

const stock = {
  browsers: () => require('../knowledge/browsers'),
  crawlers: () => require('../knowledge/crawlers'),
  devices: () => require('../knowledge/devices'),
  platforms: () => require('../knowledge/platforms'),
};

// The extra tables of the build running now, checked; null outside withExtraTables.
let active = null;

// The tables as the graphs read them. `browsers`, `platforms.userAgent` and
// `platforms.hints` are arrays the graph modules hold from their first require, so they are
// refilled in place when the extra tables change.
const browsers = [...stock.browsers()];
const platforms = { userAgent: [...stock.platforms().userAgent], hints: [...stock.platforms().hints] };

const BROWSER_TIERS = new Set(['app', 'browser', 'legacy']);
const PLATFORM_TIERS = new Set(['os', 'generic']);
const FORMS = new Set(['SmartPhone', 'Tablet', 'Desktop', 'SmartTV', 'Console', 'Wearable', 'FeaturePhone']);
// Names the base products' own rules look their entries up by.
const RULE_NAMES = new Set(['Safari', 'Chrome WebView', 'Android Browser']);

function fail(where, why) {
  throw new Error(`extra tables: ${where}: ${why}`);
}

const isText = (v) => typeof v === 'string' && v.length > 0;

function texts(where, list, { optional = false } = {}) {
  if (list === undefined && optional) return [];
  if (!Array.isArray(list) || list.some((t) => !isText(t))) fail(where, 'must be an array of non-empty texts');
  return list;
}

function checkBrowser(b, i) {
  const where = `browsers[${i}]${b && isText(b.name) ? ` (${b.name})` : ''}`;
  if (!b || typeof b !== 'object') fail(where, 'must be an object');
  if (!isText(b.name) || !isText(b.vendor)) fail(where, 'needs a name and a vendor');
  if (!BROWSER_TIERS.has(b.tier)) fail(where, `tier must be ${[...BROWSER_TIERS].join(', ')}, not ${JSON.stringify(b.tier)}`);
  if (RULE_NAMES.has(b.name)) fail(where, `${b.name} is read by rules of its own; name the extra entry otherwise`);
  const tokens = texts(`${where}.tokens`, b.tokens, { optional: true });
  const nameOnly = texts(`${where}.nameOnly`, b.nameOnly, { optional: true });
  texts(`${where}.brands`, b.brands, { optional: true });
  if (!tokens.length && !nameOnly.length) fail(where, 'needs tokens or nameOnly texts to be found by');
  if (tokens.length && !b.versions) fail(where, 'tokens are followed by a version: give versions ({ first, last } or { releases, ahead })');
  if (b.versions !== undefined) {
    const v = b.versions;
    const range = v && Number.isInteger(v.first) && Number.isInteger(v.last) && v.first >= 0 && v.last >= v.first && v.last - v.first <= 1000;
    const releases = v && isText(v.releases);
    if (!range && !releases) fail(where, 'versions must be { first, last } (whole numbers, at most 1000 apart) or { releases, ahead }');
  }
  if (b.depth !== undefined && b.depth !== 1 && b.depth !== 2) fail(where, 'depth must be 1 or 2');
  return b;
}

function checkCrawler(c, i) {
  const where = `crawlers[${i}]${c && isText(c.name) ? ` (${c.name})` : ''}`;
  if (!c || typeof c !== 'object') fail(where, 'must be an object');
  if (c.name !== null && !isText(c.name)) fail(where, 'name must be a text, or null for a generic word');
  texts(`${where}.tokens`, c.tokens);
  if (!c.tokens.length) fail(where, 'needs at least one token');
  return c;
}

function checkDevices(d) {
  if (!d || typeof d !== 'object') fail('devices', 'must be an object');
  const models = d.models === undefined ? [] : d.models;
  const prefixes = d.prefixes === undefined ? [] : d.prefixes;
  const tokens = d.tokens === undefined ? [] : d.tokens;
  for (const [key, list] of [['models', models], ['prefixes', prefixes], ['tokens', tokens]]) {
    if (!Array.isArray(list)) fail(`devices.${key}`, 'must be an array');
  }
  const form = (where, f, optional) => {
    if ((f === null || f === undefined) && optional) return null;
    if (!FORMS.has(f)) fail(where, `form must be one of ${[...FORMS].join(', ')}${optional ? ' or null' : ''}`);
    return f;
  };
  return {
    models: models.map((m, i) => {
      if (!m || !isText(m.code) || !isText(m.vendor)) fail(`devices.models[${i}]`, 'needs a code and a vendor');
      return { code: m.code, vendor: m.vendor, name: m.name || null, form: form(`devices.models[${i}]`, m.form, true) };
    }),
    prefixes: prefixes.map((p, i) => {
      if (!p || !isText(p.prefix) || !isText(p.vendor)) fail(`devices.prefixes[${i}]`, 'needs a prefix and a vendor');
      return { prefix: p.prefix, vendor: p.vendor, form: form(`devices.prefixes[${i}]`, p.form, true) };
    }),
    tokens: tokens.map((t, i) => {
      if (!t || !isText(t.token)) fail(`devices.tokens[${i}]`, 'needs a token');
      return { token: t.token, deviceType: form(`devices.tokens[${i}]`, t.deviceType, false), vendor: t.vendor || null, model: t.model || null };
    }),
  };
}

function checkPlatforms(p) {
  if (!p || typeof p !== 'object') fail('platforms', 'must be an object');
  const userAgent = p.userAgent === undefined ? [] : p.userAgent;
  const hints = p.hints === undefined ? [] : p.hints;
  if (!Array.isArray(userAgent) || !Array.isArray(hints)) fail('platforms', 'userAgent and hints must be arrays');
  userAgent.forEach((e, i) => {
    const where = `platforms.userAgent[${i}]`;
    if (!e || !isText(e.name) || !isText(e.vendor)) fail(where, 'needs a name and a vendor');
    if (!PLATFORM_TIERS.has(e.tier)) fail(where, 'tier must be os or generic');
    texts(`${where}.tokens`, e.tokens);
    if (e.versions !== undefined && (!Array.isArray(e.versions) ||
      e.versions.some((v) => !Array.isArray(v) || v.length !== 2 || !isText(v[0]) || !isText(v[1])))) {
      fail(where, 'versions must be [[text after the token, PlatformVersion], ...]');
    }
  });
  hints.forEach((h, i) => {
    if (!h || !isText(h.hint) || !isText(h.name) || !isText(h.vendor)) fail(`platforms.hints[${i}]`, 'needs a hint, a name and a vendor');
    if (!['windows', 'majorMinor', 'major', 'none'].includes(h.version)) fail(`platforms.hints[${i}]`, 'version must be windows, majorMinor, major or none');
    if (h.version === 'majorMinor' || h.version === 'major') {
      if (!Array.isArray(h.majors) || h.majors.length !== 2 || !h.majors.every(Number.isInteger)) fail(`platforms.hints[${i}]`, 'majors must be [first, last]');
    }
  });
  return { userAgent, hints };
}

// The checked extra tables of a module's exports.
function checkExtra(extra) {
  if (!extra || typeof extra !== 'object') fail('the module', 'must export an object');
  const known = ['browsers', 'crawlers', 'devices', 'platforms'];
  const unknown = Object.keys(extra).filter((k) => !known.includes(k));
  if (unknown.length) fail('the module', `exports ${unknown.join(', ')}; the tables are ${known.join(', ')}`);
  if (extra.browsers !== undefined && !Array.isArray(extra.browsers)) fail('browsers', 'must be an array');
  if (extra.crawlers !== undefined && !Array.isArray(extra.crawlers)) fail('crawlers', 'must be an array');
  return {
    browsers: (extra.browsers || []).map(checkBrowser),
    crawlers: (extra.crawlers || []).map(checkCrawler),
    devices: extra.devices === undefined ? { models: [], prefixes: [], tokens: [] } : checkDevices(extra.devices),
    platforms: extra.platforms === undefined ? { userAgent: [], hints: [] } : checkPlatforms(extra.platforms),
  };
}

// Loads the extra tables from a module file (resolved from the working directory).
function loadExtra(file) {
  const resolved = path.resolve(file);
  let exported;
  try {
    // Read afresh: a build after an edit of the file sees the edit.
    delete require.cache[resolved];
    exported = require(resolved);
  } catch (e) {
    throw new Error(`extra tables: cannot load ${resolved}: ${e.message}`);
  }
  return checkExtra(exported);
}

// `entries` with the texts of `keys` that `taken` holds removed; an entry left with no
// text to be found by (none of `needed`) is dropped.
function without(entries, keys, taken, needed = keys) {
  const out = [];
  for (const e of entries) {
    const copy = { ...e };
    for (const k of keys) if (Array.isArray(e[k])) copy[k] = e[k].filter((t) => !taken.has(t));
    if (needed.some((k) => Array.isArray(copy[k]) && copy[k].length)) out.push(copy);
  }
  return out;
}

function mergedBrowsers(extra) {
  if (!extra.browsers.length) return [...stock.browsers()];
  const taken = new Set(extra.browsers.flatMap((b) => [...(b.tokens || []), ...(b.nameOnly || [])]));
  const brands = new Set(extra.browsers.flatMap((b) => b.brands || []));
  const out = [];
  for (const e of stock.browsers()) {
    // The base products' own rules (engine, safari, webview) keep their entries whole.
    if (!BROWSER_TIERS.has(e.tier)) { out.push(e); continue; }
    const kept = without([e], ['tokens', 'nameOnly'], taken);
    if (!kept.length) continue;
    const entry = kept[0];
    if (entry.brands) entry.brands = entry.brands.filter((b) => !brands.has(b));
    if (entry.tokens && !entry.tokens.length) delete entry.tokens;
    out.push(entry);
  }
  for (const e of out) if (e.brands && !BROWSER_TIERS.has(e.tier)) e.brands = e.brands.filter((b) => !brands.has(b));
  return [...extra.browsers.map((b) => ({ ...b })), ...out];
}

/** The crawler rules, as tools/knowledge/crawlers' crawlerRules gives them, extra rules first. */
function crawlerRules(options) {
  const rules = stock.crawlers().crawlerRules(options);
  if (!active || !active.crawlers.length) return rules;
  const extraRules = active.crawlers.map((c) => ({ ...c, tokens: [...c.tokens], tier: 'named' }));
  const taken = new Set(extraRules.flatMap((r) => r.tokens));
  return [...extraRules, ...without(rules, ['tokens'], taken)];
}

const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

/** The device tables, as tools/knowledge/devices gives them, with the extra entries. */
const devices = {
  androidModels() {
    const models = stock.devices().androidModels();
    if (!active || !active.devices.models.length) return models;
    const codes = new Set(active.devices.models.map((m) => m.code));
    return [...models.filter((m) => !codes.has(m.code)), ...active.devices.models].sort((a, b) => byText(a.code, b.code));
  },
  vendorPrefixes() {
    const prefixes = stock.devices().vendorPrefixes();
    if (!active || !active.devices.prefixes.length) return prefixes;
    const own = new Set(active.devices.prefixes.map((p) => p.prefix));
    return [...prefixes.filter((p) => !own.has(p.prefix)), ...active.devices.prefixes]
      .sort((a, b) => b.prefix.length - a.prefix.length || byText(a.prefix, b.prefix));
  },
  deviceTokens() {
    const tokens = stock.devices().deviceTokens();
    if (!active || !active.devices.tokens.length) return tokens;
    const own = new Set(active.devices.tokens.map((t) => t.token));
    return [...active.devices.tokens, ...tokens.filter((t) => !own.has(t.token))];
  },
};

function refill(target, items) {
  target.splice(0, target.length, ...items);
}

function mergedPlatforms(extra) {
  const base = stock.platforms();
  const taken = new Set(extra.platforms.userAgent.flatMap((e) => e.tokens));
  const hinted = new Set(extra.platforms.hints.map((h) => h.hint));
  return {
    userAgent: [...extra.platforms.userAgent, ...without(base.userAgent, ['tokens'], taken)],
    hints: [...extra.platforms.hints, ...base.hints.filter((h) => !hinted.has(h.hint))],
  };
}

// Runs fn() (a build) with the extra tables merged into the tables the graphs read, and
// puts the stock tables back afterwards, whether fn returns or throws. Returns what fn
// returns. `extra` is what loadExtra or checkExtra gave.
function withExtraTables(extra, fn) {
  if (active) throw new Error('extra tables: a build with extra tables is already running');
  active = extra;
  try {
    refill(browsers, mergedBrowsers(extra));
    const p = mergedPlatforms(extra);
    refill(platforms.userAgent, p.userAgent);
    refill(platforms.hints, p.hints);
    return fn();
  } finally {
    active = null;
    refill(browsers, stock.browsers());
    refill(platforms.userAgent, stock.platforms().userAgent);
    refill(platforms.hints, stock.platforms().hints);
  }
}

module.exports = { browsers, platforms, crawlerRules, devices, withExtraTables, loadExtra, checkExtra };
