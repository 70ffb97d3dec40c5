'use strict';
// The Platform component's graphs, from tools/knowledge/platforms.js.
//
// User-Agent: a node per tier finds the first platform token of the tier (by its
// anchor); the token's version texts follow it. iOS from 26 on keeps an 18.x text in its
// User-Agent, so such a version is completed by Safari's Version/ when that names a
// later release.
//
// Client hints: sec-ch-ua-platform joined with sec-ch-ua-platform-version ("Windows" 0x1F
// "15.0.0") read from the start of the text by the documented meaning of the version.

const { userAgent, hints } = require('../extra').platforms; // tools/knowledge/platforms.js, with a build's extra tables
const { matcher, continueAfter } = require('../matcher');
const { groupByAnchor } = require('../anchors');
const { range } = require('./versions');

const ANCHOR = 5;
const GATE_ANCHOR = 4;
const SEP = '\u001f';
const UNKNOWN = 'Unknown';

const profile = (reg, e, version) => reg.id({ PlatformName: e.name, PlatformVersion: version, PlatformVendor: e.vendor });

function versionsMatcher(reg, e, token) {
  if (e.unless) {
    // Texts that, anywhere in the request, name another platform of the same maker.
    const { unless, ...rest } = e;
    return matcher([{ entries: unless.map(([text, name]) => [text, profile(reg, { ...rest, name }, UNKNOWN)]) }], versionsMatcher(reg, rest, token));
  }
  if (!e.versions) return profile(reg, e, UNKNOWN);
  const entries = [];
  const unlessAt = new Map();
  for (const [text, v] of e.versions) {
    let to = profile(reg, e, v);
    if (e.unlessAt && e.unlessAt.versions.includes(v)) {
      // Texts that name another platform, looked for only after these versions.
      if (!unlessAt.has(v)) unlessAt.set(v, matcher([{ entries: e.unlessAt.texts.map(([t, name]) => [t, profile(reg, { ...e, name }, UNKNOWN)]) }], to));
      to = unlessAt.get(v);
    }
    if (e.frozen && e.frozen.texts.includes(text)) {
      // The frozen text: a later release says so in Safari's Version/.
      const later = [];
      for (const major of range(26, 40)) {
        for (const minor of range(0, 9)) for (const end of [' ', '.']) later.push([`${e.frozen.laterFrom}${major}.${minor}${end}`, profile(reg, e, `${major}.${minor}`)]);
      }
      to = matcher([{ cut: Math.min(...later.map(([t]) => t.length)), entries: later }], to);
    }
    entries.push([token + text, to]);
  }
  const cut = Math.min(...entries.map(([t]) => t.length));
  return matcher([{ cut, entries }], profile(reg, e, UNKNOWN));
}

function userAgentMatcher(reg) {
  const top = matcher([], reg.unknown);
  top.name = 'platform';
  // The platform tokens shorter than the anchors ("S60/") follow in a tier of their own (the
  // order of the node per length), behind one gate with the generic tokens: a request with
  // no platform token (most automated clients) pays one scan for both instead of three. An
  // anchor of the first tier that is not its token goes on with the generic tokens, as before.
  const tokensOf = (name) => userAgent.filter((x) => x.tier === name).flatMap((e) => e.tokens.map((t) => [t, e]));
  const split = tokensOf('os').some(([t]) => t.length < ANCHOR);
  const tierOf = (name, index) => {
    const entries = [];
    for (const [a, list] of groupByAnchor(tokensOf(name), ANCHOR)) {
      if (list.length === 1 && a === list[0][0]) { entries.push([a, versionsMatcher(reg, list[0][1], list[0][0])]); continue; }
      // Check the whole token before believing the anchor.
      const sub = matcher(list.map(([t, e]) => ({ entries: [[t, versionsMatcher(reg, e, t)]] })), continueAfter(top, index));
      entries.push([a, sub]);
    }
    return { entries };
  };
  const os = tierOf('os', split ? 1 : 0);
  const generic = tierOf('generic', split ? 2 : 1);
  if (!split) top.tiers = [os, generic];
  else {
    const osShort = { entries: os.entries.filter(([a]) => a.length < ANCHOR) };
    os.entries = os.entries.filter(([a]) => a.length >= ANCHOR);
    top.tiers = [os, osShort, generic];
    top.gates = [{ from: 1, to: 2, width: GATE_ANCHOR }];
  }
  return top;
}

function hintVersions(h) {
  const out = [];
  if (h.version === 'windows') {
    out.push(['0.1.', '7'], ['0.2.', '8'], ['0.3.', '8.1']);
    for (const m of range(1, 12)) out.push([`${m}.`, '10']);
    for (const m of range(13, 60)) out.push([`${m}.`, '11']);
  } else if (h.version === 'majorMinor') {
    for (const m of range(h.majors[0], h.majors[1])) for (const n of range(0, 20)) out.push([`${m}.${n}.`, `${m}.${n}`], [`${m}.${n}"`, `${m}.${n}`]);
  } else if (h.version === 'major') {
    // As the User-Agent reads: the major from Android 10 on, major.minor before ("8.1.0").
    for (const m of range(h.majors[0], h.majors[1])) {
      if (m < 10) for (const n of range(0, 9)) out.push([`${m}.${n}.`, `${m}.${n}`], [`${m}.${n}"`, `${m}.${n}`]);
      out.push([`${m}.`, `${m}`], [`${m}"`, `${m}`]);
    }
  }
  return out;
}

// The hints as structured-field strings ("Windows" 0x1F "15.0.0"), or bare as logs and
// proxies pass them on (Windows 0x1F 15.0.0), either of the two or both.
function hintHeads(h) {
  return [`"${h.hint}"${SEP}"`, `"${h.hint}"${SEP}`, `${h.hint}${SEP}"`, `${h.hint}${SEP}`];
}

function hintsMatcher(reg) {
  const entries = [];
  for (const h of hints) {
    const versions = hintVersions(h);
    for (const head of hintHeads(h)) {
      const quoted = head.endsWith('"');
      // A bare version ends the text: its last part has no closing quote to end it.
      for (const [text, v] of versions) if (quoted || !text.endsWith('"')) entries.push([head + text, profile(reg, h, v)]);
      // A version the rules do not read still names the platform.
      entries.push([head, profile(reg, h, UNKNOWN)]);
    }
  }
  return matcher([{ entries }], reg.unknown);
}

module.exports = { userAgentMatcher, hintsMatcher };
