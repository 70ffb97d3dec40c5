'use strict';
// The Browser component's graphs, from tools/knowledge/browsers.js.
//
// User-Agent: one node finds the first in-app or derived browser token (by its anchor),
// which leads to the nodes that read its version (a token whose version cannot be read
// names the browser with version "Unknown"; an anchor that turns out not to be the token
// goes on with the next tier). Then one node reads the base products' versions directly,
// with the WebView marker "; wv)" (it stands before Chrome/ in an Android WebView) and
// Safari's Version/.
//
// Client hints (sec-ch-ua-full-version-list, then sec-ch-ua): the first brand of the
// table wins over "Chromium"; brands not in the table (GREASE ones among them) name
// nothing, and a list naming nothing leaves the User-Agent to answer.

const table = require('../extra').browsers; // tools/knowledge/browsers.js, with a build's extra tables
const { matcher, continueAfter } = require('../matcher');
const { groupByAnchor } = require('../anchors');
const { versionTexts } = require('./versions');

const ANCHOR = 5;
const BRAND_ANCHOR = 7;
const WEBVIEW_MARK = '; wv) AppleWebKit/';
const ENGINE_CUT = 10;
const UNKNOWN = 'Unknown';

const entriesOf = (tier) => table.filter((b) => b.tier === tier);
const one = (name) => table.find((b) => b.name === name && (b.tokens || b.tier === 'webview' || b.tier === 'safari'));

function browserProfile(reg, entry, version) {
  return reg.id({ BrowserName: entry.name, BrowserVersion: version, BrowserVendor: entry.vendor });
}

// Version texts after `token`, cut to the shortest, each to its profile.
function versionTier(reg, entry, tokens) {
  const entries = [];
  for (const token of tokens) for (const [text, v] of versionTexts(entry)) entries.push([token + text, browserProfile(reg, entry, v)]);
  const cut = Math.min(...entries.map(([t]) => t.length));
  return { cut, entries };
}

// One tier of anchors; each anchor leads to the version and name nodes of its tokens and,
// when none is there after all, to the next tier of `top`.
function anchorTier(reg, top, index, entries) {
  const tokens = [];
  for (const e of entries) {
    for (const t of e.tokens || []) tokens.push([t, e, true]);
    for (const t of e.nameOnly || []) tokens.push([t, e, false]);
  }
  const tierEntries = [];
  for (const [anchor, items] of groupByAnchor(tokens, ANCHOR)) {
    // Every versioned token of the browsers the anchor may stand for, before the texts
    // that only name them ("FB_IAB/" stands before "FBAV/446.0").
    const tiers = [];
    for (const e of new Set(items.map(([, x]) => x))) {
      if (e.laterIn) {
        // The real release stands after another token ("Opera/9.80 ... Version/12.16").
        const later = versionTier(reg, { ...e, versions: { first: 10, last: 30 }, depth: 1 }, [e.laterIn]);
        tiers.push({ entries: [[e.tokens[0], matcher([later], browserProfile(reg, e, UNKNOWN))]] });
      }
      if ((e.versions || e.versionMap) && e.tokens) tiers.push(versionTier(reg, e, e.tokens.filter((t) => !e.laterIn || t !== e.tokens[0])));
    }
    for (const [token, e] of items) tiers.push({ entries: [[token, browserProfile(reg, e, UNKNOWN)]] });
    tierEntries.push([anchor, matcher(tiers, continueAfter(top, index))]);
  }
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
  const webview = one('Chrome WebView');
  entries.push([WEBVIEW_MARK.slice(0, cut), matcher([versionTier(reg, webview, chrome.tokens)], browserProfile(reg, webview, UNKNOWN))]);
  const safari = one('Safari');
  const android = one('Android Browser');
  const onlyWith = new Map();
  for (const [text, v] of versionTexts(safari)) {
    if (!onlyWith.has(v)) {
      const tiers = [];
      if (v === '4.0') {
        tiers.push(versionTier(reg, webview, chrome.tokens));
        tiers.push({ entries: [['Android', browserProfile(reg, android, v)]] });
      }
      tiers.push({ entries: [['Safari', browserProfile(reg, safari, v)]] });
      onlyWith.set(v, matcher(tiers, reg.unknown));
    }
    entries.push([safari.tokens[0] + text, onlyWith.get(v)]);
  }
  return { cut, entries };
}

function userAgentMatcher(reg) {
  const top = matcher([], reg.unknown);
  top.tiers = [anchorTier(reg, top, 0, [...entriesOf('app'), ...entriesOf('browser')]), engineTier(reg),
    anchorTier(reg, top, 2, entriesOf('legacy'))];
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
