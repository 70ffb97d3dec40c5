'use strict';
// The Browser component's graphs, from tools/knowledge/browsers.js.
//
// User-Agent: one node finds the first in-app or derived browser token (by its anchor),
// then one the first base product token, then Safari's Version/. A token found leads to
// the nodes that read its version; a token whose version cannot be read names the browser
// with version "Unknown"; an anchor that turns out not to be the token goes on with the
// next tier. Chrome's version node also holds the WebView marker "; wv)", which stands
// before Chrome/ in an Android WebView.
//
// Client hints (sec-ch-ua-full-version-list, then sec-ch-ua): the first brand of the
// table wins over "Chromium"; brands not in the table (GREASE ones among them) name
// nothing, and a list naming nothing leaves the User-Agent to answer.

const table = require('../../knowledge/browsers');
const { matcher, continueAfter } = require('../matcher');
const { chooseAnchors } = require('../anchors');
const { versionTexts } = require('./versions');

const ANCHOR = 5;
const BRAND_ANCHOR = 7;
const WEBVIEW_MARK = '; wv) AppleWebKit/';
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
  const anchors = chooseAnchors(tokens.map(([t]) => t), ANCHOR);
  const groups = new Map();
  for (const item of tokens) {
    const a = anchors.get(item[0]) || item[0];
    if (!groups.has(a)) groups.set(a, []);
    groups.get(a).push(item);
  }
  const tierEntries = [];
  for (const [anchor, items] of groups) {
    // Every versioned token of the browsers the anchor may stand for, before the texts
    // that only name them ("FB_IAB/" stands before "FBAV/446.0").
    const tiers = [];
    for (const e of new Set(items.map(([, x]) => x))) if (e.versions && e.tokens) tiers.push(versionTier(reg, e, e.tokens));
    for (const [token, e] of items) tiers.push({ entries: [[token, browserProfile(reg, e, UNKNOWN)]] });
    tierEntries.push([anchor, matcher(tiers, continueAfter(top, index))]);
  }
  return { entries: tierEntries };
}

function userAgentMatcher(reg) {
  const top = matcher([], reg.unknown);
  const derived = anchorTier(reg, top, 0, [...entriesOf('app'), ...entriesOf('browser')]);

  // Base products; Chrome's version node carries the WebView marker.
  const engine = anchorTier(reg, top, 1, entriesOf('engine'));
  const chrome = table.find((b) => b.tier === 'engine' && b.name === 'Chrome');
  const webview = one('Chrome WebView');
  const chromeVersions = versionTier(reg, chrome, chrome.tokens);
  const webviewVersions = versionTier(reg, webview, chrome.tokens);
  const webviewMatcher = matcher([webviewVersions], browserProfile(reg, webview, UNKNOWN));
  chromeVersions.entries.unshift([WEBVIEW_MARK.slice(0, chromeVersions.cut), webviewMatcher]);
  for (const [, sub] of engine.entries) {
    if (sub.tiers.some((t) => t.entries.some(([text]) => text === chrome.tokens[0]))) {
      sub.tiers = [chromeVersions, ...sub.tiers.filter((t) => !t.cut)];
    }
  }

  // Safari's Version/ counts only beside Safari/; Android's own browser has it too.
  const safari = one('Safari');
  const android = one('Android Browser');
  const safariVersions = matcher([versionTier(reg, safari, safari.tokens)], browserProfile(reg, safari, UNKNOWN));
  const androidVersions = matcher([versionTier(reg, { ...safari, name: android.name, vendor: android.vendor }, safari.tokens)],
    browserProfile(reg, android, UNKNOWN));
  const versionWord = matcher([
    { entries: [[' Android ', androidVersions], ['; Android', androidVersions]] },
    { entries: [['Safari/', safariVersions]] },
  ], reg.unknown);
  top.tiers = [derived, engine, { entries: [[safari.tokens[0], versionWord]] }];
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
