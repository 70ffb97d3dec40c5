'use strict';
// The Browser component's graphs, from tools/knowledge/browsers.js.
//
// User-Agent: one node finds the first in-app or derived browser token (by its anchor),
// which leads to the nodes that read its version (a token whose version cannot be read
// names the browser with version "Unknown"; an anchor that turns out not to be the token
// goes on with the tier's other tokens, see anchorTier), and, when none is there, the
// products after an MSIE masquerade and the stock browsers. Then one node reads the base
// products' versions directly, with the WebView marker "; wv)" (it stands before Chrome/
// in an Android WebView) and Safari's Version/; last, the legacy tokens.
//
// Client hints (sec-ch-ua-full-version-list, then sec-ch-ua): the first brand of the
// table wins over "Chromium"; brands not in the table (GREASE ones among them) name
// nothing, and a list naming nothing leaves the User-Agent to answer.

const table = require('../extra').browsers; // tools/knowledge/browsers.js, with a build's extra tables
const { matcher, continueAfter } = require('../matcher');
const { groupByAnchor } = require('../anchors');
const { versionTexts } = require('./versions');

const ANCHOR = 5;
const SECOND_ANCHOR = 7;
const WHOLE_WIDE_ANCHOR = 10;
const BRAND_ANCHOR = 7;
const WEBVIEW_MARK = '; wv) AppleWebKit/';
const ENGINE_CUT = 10;
const GATE_ANCHOR = 5;
const UNKNOWN = 'Unknown';

const entriesOf = (tier) => table.filter((b) => b.tier === tier);
const one = (name, tier) => table.find((b) => b.name === name && b.tier === tier);

function browserProfile(reg, entry, version) {
  return reg.id({ BrowserName: entry.name, BrowserVersion: version, BrowserVendor: entry.vendor });
}

// Version texts after `token`, cut to the shortest, each to its profile.
// With `whole`, every window holds a token entire (so that " UCMobile/" cut short is not
// the "IEMobile/" of another product).
function versionTier(reg, entry, tokens, whole = false) {
  const entries = [];
  for (const token of tokens) for (const [text, v] of versionTexts(entry)) entries.push([token + text, browserProfile(reg, entry, v)]);
  const shortest = Math.min(...entries.map(([t]) => t.length));
  const cut = whole ? Math.max(shortest, ...tokens.map((t) => t.length + 2)) : shortest;
  return { cut, entries };
}

// The tiers that read one browser's version from its tokens (those in `only`, or all), the
// windows holding each token whole with `whole`. An entry with `later` reads the version
// from another token and, without one, goes on with `later.miss`.
function entryTiers(reg, e, only, whole = false) {
  const tiers = [];
  if (e.laterIn) {
    // The real release stands after another token ("Opera/9.80 ... Version/12.16").
    const later = versionTier(reg, { ...e, versions: { first: 10, last: 30 }, depth: 1 }, [e.laterIn]);
    tiers.push({ entries: [[e.tokens[0], matcher([later], browserProfile(reg, e, UNKNOWN))]] });
  }
  if (e.later) {
    // The release is written in another product's token ("SAMSUNG SM-G900F ... Version/1.6"):
    // the entry's tokens lead to that token's versions, and no version means not this browser.
    const later = versionTier(reg, { ...e, ...e.later }, [e.later.token]);
    tiers.push({ entries: (e.tokens || []).map((t) => [t, matcher([later], e.later.miss)]) });
    return tiers;
  }
  const versioned = (e.tokens || []).filter((t) => (!e.laterIn || t !== e.tokens[0]) && (!only || only.has(t)));
  if ((e.versions || e.versionMap) && versioned.length) tiers.push(versionTier(reg, e, versioned, whole));
  return tiers;
}

// The tokens alone, naming the browser with version "Unknown", unless it says `noNameOnly`.
function nameTiers(reg, items) {
  return items.filter(([, e]) => !e.noNameOnly).map(([token, e]) => ({ entries: [[token, browserProfile(reg, e, UNKNOWN)]] }));
}

// The texts an anchor should rarely be in: people's requests, crawlers' requests, whose
// names ("DuckDuckBot", "Pinterestbot") hold browsers' names, and the words below. An
// anchor found where its token is not costs a look for every token of the tier whole.
let references = null;
function anchorReferences() {
  if (!references) {
    const people = require('../../knowledge/crawlers/human').humanUserAgents();
    const fs = require('node:fs');
    const { packageFile } = require('../../corpus/sources');
    const list = JSON.parse(fs.readFileSync(packageFile('crawler-user-agents', 'crawler-user-agents.json'), 'utf8'));
    // The words of people's software (people.js) and the device list's makers' names
    // ("Android 9; Maker ", not its model codes): old phones' and apps' requests, rare in
    // the request corpora, are made of them.
    const peopleWords = require('../../knowledge/crawlers').peopleRules().flatMap((r) => r.tokens);
    const makers = require('../../knowledge/crawlers/human').humanTexts().deviceTexts
      .filter((t) => !t.includes(') AppleWebKit/') && !t.includes(' Build/'));
    references = [...people, ...new Set(list.flatMap((e) => e.instances || [])), ...peopleWords, ...makers];
  }
  return references;
}

// One tier of anchors. An anchor leads to the versions of the tokens it stands for; when
// none is there, a token found whole leads to its browser's reading of all its tokens
// (a versioned token may stand beside one that only names the browser: "UCWEB/2.0 ...
// UCBrowser/10.7", "FB_IAB/ ... FBAV/446.0"), and only then to the name alone. When no
// token of the anchor is there after all (its bytes stood in another text: "Micro" of
// "MicroMessenger/" in "Microsoft"), every token of the tier is looked for by a second
// anchor and then whole, so that a browser token standing later in the request still
// names it.
//
// `after` are browsers read only when none of `entries` is in the request (products
// after an MSIE masquerade, stock browsers): their anchors stand in the same node, so an
// ordinary request pays no extra scan for them, and lead to the whole tokens of `entries`
// first. Then the tier after `index` of `top`.
function anchorTier(reg, top, index, entries, after = []) {
  const next = continueAfter(top, index);
  const tokensOf = (list) => {
    const out = [];
    for (const e of list) {
      if (e.later) e.later.miss = next;
      for (const t of e.tokens || []) out.push([t, e, true]);
      for (const t of e.nameOnly || []) out.push([t, e, false]);
    }
    return out;
  };
  const tokens = tokensOf(entries);
  const whole = new Map();
  for (const e of entries) whole.set(e, matcher([...entryTiers(reg, e, null, true), ...nameTiers(reg, tokens.filter(([, x]) => x === e))], next));
  const afterwards = after.length ? matcher([anchorTier(reg, top, index, after)], next) : next;
  // Every token of the tier by a second, longer anchor (few nodes, and seldom wrong where
  // the first was), each checked whole; where the second is wrong too, every token whole.
  // Its wide anchors are of 10 bytes: where both anchors misled (old UC releases write
  // "UCBrowser8.3", which holds every 8 bytes of "UCBrowser/"), 8 bytes mislead too.
  const byWhole = matcher([{ entries: tokens.map(([t, e]) => [t, whole.get(e)]), wideAnchor: WHOLE_WIDE_ANCHOR }], afterwards);
  const second = [];
  for (const [anchor, items] of groupByAnchor(tokens, SECOND_ANCHOR, { references: anchorReferences() })) {
    const found = items.map(([t, e]) => [t, whole.get(e)]);
    second.push([anchor, found.length === 1 && found[0][0] === anchor ? found[0][1] : matcher([{ entries: found }], byWhole)]);
  }
  const everyToken = matcher([{ entries: second }], afterwards);
  const tierEntries = [];
  const anchors = new Set();
  for (const [anchor, items] of groupByAnchor(tokens, ANCHOR, { references: anchorReferences() })) {
    // A group holding only tokens that name a browser reads all of its tokens' versions at
    // once, then names it; one holding versioned tokens reads theirs, and a token found
    // whole then leads to the browser's reading of its other tokens.
    const tiers = [];
    const partial = new Set();
    for (const e of new Set(items.map(([, x]) => x))) {
      const mine = new Set(items.filter(([, x, v]) => x === e && v).map(([t]) => t));
      if (mine.size && mine.size < (e.tokens || []).length) partial.add(e);
      tiers.push(...entryTiers(reg, e, mine.size ? mine : null));
    }
    tiers.push({ entries: items.map(([t, e]) => [t, partial.has(e) ? whole.get(e) : (e.noNameOnly ? next : browserProfile(reg, e, UNKNOWN))]) });
    tierEntries.push([anchor, matcher(tiers, everyToken)]);
    anchors.add(anchor);
  }
  for (const [anchor] of groupByAnchor(tokensOf(after), ANCHOR, { references: anchorReferences() })) if (!anchors.has(anchor)) tierEntries.push([anchor, everyToken]);
  return { entries: tierEntries };
}

// Base products, read in one node: their version texts cut to a common width, the WebView
// marker, and Safari's Version/ (believed only when Safari/ is in the request too; the
// "Version/4.0" of Android's own browser when Android is).
function engineTier(reg) {
  const entries = [];
  for (const e of entriesOf('engine')) for (const [text, to] of versionTier(reg, e, e.tokens).entries) entries.push([text, to]);
  const cut = ENGINE_CUT;
  const chrome = table.find((b) => b.tier === 'engine' && b.name === 'Chrome');
  const webview = one('Chrome WebView', 'webview');
  entries.push([WEBVIEW_MARK.slice(0, cut), matcher([versionTier(reg, webview, chrome.tokens)], browserProfile(reg, webview, UNKNOWN))]);
  const safari = one('Safari', 'safari');
  const android = one('Android Browser', 'safari');
  const onlyWith = new Map();
  const chromeVersion = matcher([versionTier(reg, chrome, chrome.tokens)], browserProfile(reg, chrome, UNKNOWN));
  for (const [text, v] of versionTexts(safari)) {
    if (!onlyWith.has(v)) {
      const tiers = [];
      if (v === '4.0') tiers.push(versionTier(reg, webview, chrome.tokens));
      // Android's own browser writes Version/ and Safari/ but no Chrome/; with Chrome/ (and
      // no WebView marker) Chrome's version names the request.
      // One node for both: Android's comment stands before Safari/.
      tiers.push({ entries: [['Androi', matcher([{ entries: [[' Chrome/', chromeVersion]] }], browserProfile(reg, android, v))],
        ['Safari', browserProfile(reg, safari, v)]] });
      let to = matcher(tiers, reg.unknown);
      // Both the WebView's versions and Chrome's are read after " Chrome/": Android's own
      // browser (no Chrome/) then pays one scan for it instead of one for each.
      if (v === '4.0') {
        const noChrome = matcher([{ entries: [['Androi', browserProfile(reg, android, v)], ['Safari', browserProfile(reg, safari, v)]] }], reg.unknown);
        to = matcher([{ entries: chrome.tokens.map((t) => [t, to]) }], noChrome);
      }
      onlyWith.set(v, to);
    }
    entries.push([safari.tokens[0] + text, onlyWith.get(v)]);
  }
  return { cut, entries };
}

function userAgentMatcher(reg) {
  const top = matcher([], reg.unknown);
  top.name = 'browser';
  // The base products' texts shorter than the common width (Internet Explorer's "MSIE 9.")
  // follow in a tier of their own: the same order as within one tier, and one gate for
  // them and the legacy tokens, which most requests without a base product lack too.
  const engine = engineTier(reg);
  const engineShort = { entries: engine.entries.filter(([t]) => t.length < engine.cut) };
  engine.entries = engine.entries.filter(([t]) => t.length >= engine.cut);
  top.tiers = [anchorTier(reg, top, 0, [...entriesOf('app'), ...entriesOf('browser')], [...entriesOf('masquerade'), ...entriesOf('stock')]),
    engine, engineShort, anchorTier(reg, top, 3, entriesOf('legacy'))];
  top.gates = [{ from: 2, to: 3, width: GATE_ANCHOR }];
  return top;
}

// sec-ch-ua-full-version-list ("Brand";v="131.0.6778.86") and sec-ch-ua ("Brand";v="131").
function hintsMatcher(reg) {
  const top = matcher([], reg.unknown);
  const branded = table.filter((b) => b.brands);
  const tier = (list, index) => {
    const entries = [];
    for (const b of list) {
      for (const brand of b.brands) {
        const quoted = `"${brand}";v="`;
        const versions = [];
        for (const [text, v] of versionTexts(b, ['.', '"'])) versions.push([quoted + text, browserProfile(reg, b, v)]);
        if ((b.depth || 1) > 1) for (const [text, v] of versionTexts({ ...b, depth: 1 }, ['"'])) versions.push([quoted + text, browserProfile(reg, b, v)]);
        const cut = Math.min(...versions.map(([t]) => t.length));
        const sub = matcher([{ cut, entries: versions }, { entries: [[`"${brand}"`, browserProfile(reg, b, UNKNOWN)]] }], continueAfter(top, index));
        const anchor = `"${brand}`.slice(0, BRAND_ANCHOR);
        entries.push([anchor.length === BRAND_ANCHOR ? anchor : `"${brand}"`, sub]);
      }
    }
    return { entries };
  };
  top.tiers = [tier(branded.filter((b) => b.name !== 'Chromium'), 0), tier(branded.filter((b) => b.name === 'Chromium'), 1)];
  return top;
}

module.exports = { userAgentMatcher, hintsMatcher };
