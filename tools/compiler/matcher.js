'use strict';
// Matchers: the form in which the compiler states what a graph must find, and their
// translation to graph nodes.
//
// A matcher is an ordered list of tiers and a miss outcome. A tier is a set of literal
// texts, each with an outcome; the walk looks for every text of a tier anywhere in the
// evidence. Among texts of one length (or cut to one length) the one that stands first
// wins; longer texts are looked for before shorter ones. Tiers are tried in order, so an
// earlier tier wins over a later one wherever its text stands. An outcome is a profile id, another
// matcher (looked for in the whole evidence again), or a continuation of a matcher after
// one of its tiers. Nothing in the evidence found: the miss outcome.
//
// One tier becomes one hash-table node per text length, longest first, each scanning the
// whole range; the node's "no match" branch leads to the next node. A tier may give
// `cut`: texts longer than that are looked for by their last `cut` bytes, so that one
// node holds texts of many lengths; texts whose cut windows would be confused keep their
// whole length (in a node of their own, tried first). In the User-Agent graphs a tier of
// many lengths is scanned once by anchor instead (oneScan below), the node per length
// kept only for when its anchors mislead.
// A tier's `references` (texts its anchors should rarely stand in) replace people's
// requests in the choice of its anchors; its `wideAnchor` replaces the width of the wider
// anchors looked for when both choices misled.
// A matcher's `gates` ([{from, to, width, references}], User-Agent graphs) put one scan
// before tiers `from` to `to` that most requests pass through without a match: a node of
// one anchor of every window of those tiers. No anchor in the request means none of their
// windows, so the walk skips them (their windows shorter than the anchors are still looked
// for); any anchor leads to the tiers as they are. The answers are the same; a request that
// none of the tiers names pays one scan instead of one per tier.

const { windowHash } = require('../lib/hash');
const { chooseAnchors } = require('./anchors');

// A tier with texts of at least this many lengths is scanned once, by anchor.
const ONE_SCAN_LENGTHS = 3;
const ANCHOR_MIN = 5;
const ANCHOR_MAX = 8;
const SMALL_TIER = 16;
const SMALL_TIER_ANCHOR = 4;
// How many choices of anchors are tried before the wider anchors and the node per length:
// an anchor found in another text leads to the next choice, which looks for other bytes
// of every text. One: a second choice halved the worst requests' windows but cost 2.9 MB
// of the default file (each a copy of a tier's anchors and checks) for a mean within one
// per cent, and it lengthened the longest walk (docs/benchmark.md).
const ANCHOR_LOOKS = 1;
const WIDE_ANCHOR = 8;
const MAX_WIDE = 32;
// An anchor whose texts are of at least this many lengths (a generic word and the names that
// hold it: "Crawl" in "DeepCrawl", "WOVN Crawler", ...) has its longer texts looked for by
// anchors of their own, in one scan, before its shortest ones, instead of one scan per length.
const CHECK_LENGTHS = 6;

const codeOf = (text) => windowHash(Buffer.from(text, 'latin1'));
const byteCode = (b) => ((b << 24) >> 24) >>> 0;
const CATCH_ALL_CODES = Array.from({ length: 255 }, (_, i) => byteCode(i + 1));

function isPrime(n) {
  if (n < 2) return false;
  for (let d = 2; d * d <= n; d++) if (n % d === 0) return false;
  return true;
}
// Tables of up to 64 codes get twice as many slots, so that a lookup rarely meets a run
// of colliding codes. The engine puts a bit filter before larger ones (src/hash/
// nodeFilters.*), which keeps about fifteen in sixteen absent codes from the table, so
// those get about one slot per code: colliding runs cost a few records more, empty
// slots would cost many.
const FILTERED_CODES = 64;
const tableSizeFor = (count) => {
  let n = Math.max(3, count < FILTERED_CODES ? count * 2 + 1 : count + 1);
  while (!isPrime(n)) n++;
  return n;
};

const matcher = (tiers, miss) => ({ tiers, miss });
const continueAfter = (m, tier) => ({ continue: m, after: tier });

// The windows of a tier grouped by length, longest first: [{width, entries: [[text, outcome]]}].
function tierWindows(tier, warn) {
  const outcomeKey = new Map();
  const keyOf = (o) => {
    if (typeof o === 'number') return `p${o}`;
    if (!outcomeKey.has(o)) outcomeKey.set(o, `o${outcomeKey.size}`);
    return outcomeKey.get(o);
  };
  const chosen = new Map(); // window text -> [outcome, key, whole text]
  const whole = [];
  const cut = tier.cut || 0;
  const byWindow = new Map();
  for (const [text, outcome] of tier.entries) {
    const w = cut && text.length > cut ? text.slice(text.length - cut) : text;
    if (!byWindow.has(w)) byWindow.set(w, []);
    byWindow.get(w).push([text, outcome]);
  }
  for (const [w, list] of byWindow) {
    const keys = new Set(list.map(([, o]) => keyOf(o)));
    if (keys.size === 1) { chosen.set(w, list[0][1]); continue; }
    for (const item of list) whole.push(item);
  }
  for (const [text, outcome] of whole) {
    if (chosen.has(text) && keyOf(chosen.get(text)) !== keyOf(outcome)) {
      warn(`"${text}" names two outcomes in one tier; the first is kept`);
      continue;
    }
    if (!chosen.has(text)) chosen.set(text, outcome);
  }
  const byWidth = new Map();
  for (const [text, outcome] of chosen) {
    if (!byWidth.has(text.length)) byWidth.set(text.length, []);
    byWidth.get(text.length).push([text, outcome]);
  }
  return [...byWidth.keys()].sort((a, b) => b - a).map((width) => ({
    width, entries: byWidth.get(width).sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0)),
  }));
}

const byText = (x, y) => (x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : 0);

// Map(text -> entries of longer texts that hold it and name another outcome), over the
// entries [text, outcome] of one tier.
function holdersOf(entries) {
  const outcome = new Map(entries);
  const shortest = entries.reduce((w, [t]) => Math.min(w, t.length), Infinity);
  const out = new Map();
  for (const e of entries) {
    const [b, o] = e;
    const seen = new Set();
    for (let len = shortest; len < b.length; len++) {
      for (let i = 0; i + len <= b.length; i++) {
        const a = b.slice(i, i + len);
        if (seen.has(a) || !outcome.has(a) || outcome.get(a) === o) continue;
        seen.add(a);
        if (!out.has(a)) out.set(a, []);
        out.get(a).push(e);
      }
    }
  }
  return out;
}

// Compiles matchers into writer nodes (docs/datafile.md). `first`/`last` is the range of
// window starts every node scans; with `oneScan` (the User-Agent graphs, whose texts are
// long) a tier of texts of many lengths is scanned once by anchor instead of once per
// length. Returns {compile(outcome) → target, nodes, warnings}.
function createGraphBuilder(prefix, { first = 0, last = 2047, oneScan: oneScanRange = false } = {}) {
  const nodes = [];
  const warnings = [];
  const warn = (m) => warnings.push(m);
  const memo = new Map();
  const tierStarts = new Map();
  let count = 0;
  let matchers = 0;
  let lookingForLonger = false; // within a look for an anchor's longer texts (CHECK_LENGTHS)

  // One node per window length, longest first, each scanning the whole range; the last
  // one's "no match" leads to `next`. Returns the first node's label, or `next`.
  function chain(groups, next, group) {
    for (let g = groups.length - 1; g >= 0; g--) {
      const label = addNode(groups[g].width, groups[g].entries, next, group);
      if (label) next = label;
    }
    return next;
  }

  function addNode(width, entries, noMatch, group) {
    if (width < 1 || width > 128) { warn(`window of ${width} bytes left out`); return null; }
    const seen = new Set();
    const hashes = [];
    for (const [text, o] of entries) {
      const code = codeOf(text);
      if (seen.has(code) || (code === 0 && entries.length > 1)) { warn(`"${text}" shares its code; left out`); continue; }
      seen.add(code);
      hashes.push({ code, next: compile(o) });
    }
    if (!hashes.length) return null;
    const label = `${prefix}.${count++}`;
    // sample and group name the node in cost reports; the writer does not read them.
    const node = { label, first, last, window: width, hashes, noMatch, sample: entries[0][0], group };
    if (hashes.length === 1) node.shape = 'single';
    else { node.shape = 'table'; node.tableSize = tableSizeFor(hashes.length); }
    nodes.push(node);
    return label;
  }

  // A tier of texts of many lengths in one scan: one node finds the first anchor (a
  // substring of one width that stands for its texts) of any text of the tier; the texts
  // of that anchor are then checked whole. When none of them is there (the anchor stood
  // in another text), the next anchor node looks for other bytes of every text, and only
  // when ANCHOR_LOOKS of them have misled does the walk fall back on the tier's node per
  // length (`exact`). No anchor in the request means no text of the tier (every text holds its
  // anchor), so the tier's absence costs one scan instead of one per length. Texts
  // shorter than the anchor width are looked for whole after the anchor node. Returns the
  // anchor node's label, or null when the tier is better left to `exact` (anchors whose
  // codes collide).
  function oneScan(groups, cut, tierNext, exact, group, wide = 0, references = undefined, wideAnchor = WIDE_ANCHOR) {
    const texts = [];
    for (const { entries } of groups) for (const e of entries) texts.push(e);
    // A cut tier reads versions: most of its texts are cut windows, which serve as their
    // own anchors. Otherwise the shortest text decides, so that few are left to look for
    // whole when no anchor stands in the request.
    // A small tier takes anchors as short as its shortest text down to SMALL_TIER_ANCHOR
    // bytes: its few anchors seldom mislead, and a text shorter than them costs a scan.
    const floor = texts.length <= SMALL_TIER ? SMALL_TIER_ANCHOR : ANCHOR_MIN;
    const width = wide || (cut ? Math.min(cut, 128)
      : Math.max(floor, Math.min(ANCHOR_MAX, texts.reduce((w, [t]) => Math.min(w, t.length), Infinity))));
    // Where every choice of anchors misled, the texts of many lengths are looked for by
    // wider anchors before the node per length: a wider anchor rarely stands in another text.
    // Where the wider anchors misled too, anchors twice as wide again, up to MAX_WIDE: the
    // longest texts of a tier are of many lengths, each a scan of its own in the node per length.
    const wider = wide ? wide * 2 : wideAnchor;
    if (!cut && width < wider && wider <= MAX_WIDE && groups.filter((g) => g.width > wider).length >= ONE_SCAN_LENGTHS) {
      exact = oneScan(groups, 0, tierNext, exact, group, wider, references, wideAnchor) || exact;
    }
    const long = texts.filter(([t]) => t.length >= width && t.length <= 128);
    const short = groups.filter((g) => g.width < width);
    // A text that holds another text of the tier with another outcome is checked with
    // the texts of that one's anchor too, so that, as in the node per length, the longer
    // text wins wherever the anchor found is its own or the shorter text's.
    const holders = holdersOf(texts);
    // Texts shorter than the cut windows of a cut tier (the few kept whole) are found in
    // one scan of their own rather than one per length.
    let afterAnchors = chain(short, tierNext, group);
    if (cut && short.length >= 2) afterAnchors = oneScan(short, 0, tierNext, afterAnchors, group) || afterAnchors;
    const tokens = long.map(([t]) => t);
    const choices = [];
    const avoid = new Map(tokens.map((t) => [t, new Set()]));
    for (let level = 0; level < ANCHOR_LOOKS; level++) {
      const anchors = chooseAnchors(tokens, width, level === 0 ? { preferSuffix: true, references } : { avoid, references });
      for (const t of tokens) avoid.get(t).add(anchors.get(t));
      choices.push(anchors);
    }
    let misled = exact;
    for (let level = ANCHOR_LOOKS - 1; level >= 0; level--) {
      misled = anchorNode(long, choices[level], holders, width, afterAnchors, misled, group);
      if (!misled) return null;
    }
    return misled;
  }

  // The node of one choice of anchors: each anchor leads to its texts checked whole,
  // longest first, and from there, when none is there, to `misled`.
  function anchorNode(long, anchors, holders, width, noMatch, misled, group) {
    const byAnchor = new Map();
    for (const e of long) {
      const a = anchors.get(e[0]);
      if (!byAnchor.has(a)) byAnchor.set(a, new Set());
      byAnchor.get(a).add(e);
      for (const h of holders.get(e[0]) || []) byAnchor.get(a).add(h);
    }
    const codes = new Set();
    for (const a of byAnchor.keys()) {
      const c = codeOf(a);
      if (codes.has(c) || (c === 0 && byAnchor.size > 1)) return null;
      codes.add(c);
    }
    const entries = [];
    for (const [a, set] of byAnchor) {
      const list = [...set];
      if (list.length === 1 && list[0][0] === a) { entries.push([a, list[0][1]]); continue; }
      const byWidth = new Map();
      for (const e of list) {
        if (!byWidth.has(e[0].length)) byWidth.set(e[0].length, []);
        byWidth.get(e[0].length).push(e);
      }
      const check = [...byWidth.keys()].sort((x, y) => y - x).map((w) => ({ width: w, entries: byWidth.get(w).sort(byText) }));
      let first = null;
      if (!lookingForLonger && check.length >= CHECK_LENGTHS) {
        const base = chain(check.slice(-1), misled, group);
        const longer = check.slice(0, -1);
        lookingForLonger = true;
        // Where its anchors mislead ("Crawler/" of the names in "Ex-Crawler/"), anchors of 16
        // and 32 bytes before the node per length: most of those names are long.
        first = oneScan(longer, 0, base, chain(longer, base, group), group, 0, undefined, WIDE_ANCHOR * 2);
        lookingForLonger = false;
      }
      entries.push([a, { node: first || chain(check, misled, group) }]);
    }
    entries.sort(byText);
    return addNode(width, entries, noMatch, group);
  }

  // The gate of tiers `from`..`to` of one matcher (see `gates` above): returns the gate
  // node's label, or `start` (tier `from`'s first node) where no gate fits. `windows[t]`
  // are the tiers' window groups, `exits[t]` where the walk goes after tier t, `starts[t]`
  // where tier t begins. An anchor of a later tier j leads to the gate of the tiers before
  // it, whose miss leads to tier j itself: a request named by a late tier pays about two
  // scans for the tiers before, instead of one each.
  function gateNode(gate, windows, exits, starts, from, to, start, group) {
    const width = gate.width;
    let skipped = exits[to];
    const tierOf = new Map(); // anchor -> the first tier it stands for
    const long = [];
    for (let t = to; t >= from; t--) {
      const short = windows[t].filter((g) => g.width < width);
      // Without its longer windows, a tier finds its shorter ones in the order of its
      // node per length, except a cut tier of several short lengths, which scans them by
      // anchor: that one is left ungated.
      if (short.length >= 2 && windows[t].cut) return start;
      // A text one byte shorter than the anchors is held by the gate as every window of it
      // and the byte after or before it, which stands wherever the evidence is at least as
      // long as the anchors (`evidenceAtLeast`: the walk reaches the matcher only after
      // matching a text that long).
      const byNeighbours = (gate.evidenceAtLeast || 0) >= width ? short.filter((g) => g.width === width - 1) : [];
      skipped = chain(short.filter((g) => !byNeighbours.includes(g)), skipped, group);
      for (const g of byNeighbours) {
        for (const [text] of g.entries) {
          for (let b = 0; b < 256; b++) {
            const c = String.fromCharCode(b);
            for (const v of [text + c, c + text]) if (!tierOf.has(v) || tierOf.get(v) > t) tierOf.set(v, t);
          }
        }
      }
      for (const g of windows[t]) if (g.width >= width) for (const [text] of g.entries) long.push([text, t]);
    }
    if (!long.length) return start;
    const anchors = chooseAnchors([...new Set(long.map(([text]) => text))], width, { share: true, ...(gate.references ? { references: gate.references } : {}) });
    for (const [text, t] of long) {
      const a = anchors.get(text);
      if (!tierOf.has(a) || tierOf.get(a) > t) tierOf.set(a, t);
    }
    const byCode = new Map();
    for (const [a, t] of tierOf) {
      const c = codeOf(a);
      if (c === 0) return start; // an empty slot's code: the gate could not hold it
      if (!byCode.has(c) || byCode.get(c)[1] > t) byCode.set(c, [a, t]);
    }
    const targets = new Map();
    const targetOf = (t) => {
      if (t <= from + 1) return start;
      if (!targets.has(t)) targets.set(t, gateNode(gate, windows, exits, starts, from, t - 1, start, group));
      return targets.get(t) === start ? start : targets.get(t);
    };
    const entries = [...byCode.values()].sort(byText).map(([a, t]) => [a, { node: t === from ? start : targetOf(t) }]);
    return addNode(width, entries, skipped, `${group}.gate`) || start;
  }

  function compile(outcome) {
    if (typeof outcome === 'number') return outcome;
    if (outcome && outcome.node) return outcome.node;
    if (outcome && outcome.continue) {
      const m = outcome.continue;
      if (!tierStarts.has(m)) throw new Error('a continuation refers to a matcher not yet compiled');
      const starts = tierStarts.get(m);
      return outcome.after + 1 < starts.length ? starts[outcome.after + 1] : compile(m.miss);
    }
    if (memo.has(outcome)) return memo.get(outcome);
    const m = outcome;
    // The nodes of each tier are named `matcher.tier` in cost reports (tools/windows-report.js).
    const id = m.name ? `${m.name}#${matchers}` : `${matchers}`;
    matchers++;
    let next = compile(m.miss);
    const starts = new Array(m.tiers.length);
    tierStarts.set(m, starts);
    const windows = new Array(m.tiers.length);
    const exits = new Array(m.tiers.length);
    const gates = oneScanRange ? (m.gates || []) : [];
    for (let t = m.tiers.length - 1; t >= 0; t--) {
      const groups = tierWindows(m.tiers[t], warn);
      groups.cut = m.tiers[t].cut || 0;
      windows[t] = groups;
      const tierNext = next;
      exits[t] = tierNext;
      next = chain(groups, next, `${id}.${t}`);
      if (oneScanRange && groups.length >= ONE_SCAN_LENGTHS) next = oneScan(groups, m.tiers[t].cut || 0, tierNext, next, `${id}.${t}`, 0, m.tiers[t].references, m.tiers[t].wideAnchor) || next;
      for (const g of gates) if (g.from === t) next = gateNode(g, windows, exits, starts, t, g.to, next, `${id}.${t}`);
      starts[t] = next;
    }
    // A tier whose windows all dropped out starts where the next one does.
    for (let t = m.tiers.length - 1; t >= 0; t--) if (starts[t] === undefined) starts[t] = t + 1 < starts.length ? starts[t + 1] : next;
    memo.set(m, next);
    return next;
  }

  // A node that matches any first byte: a request that matched nothing else still reaches
  // `profile` through one matched node.
  function catchAll(profile) {
    const label = `${prefix}.any`;
    nodes.push({ label, first: 0, last: 0, window: 1, shape: 'table', tableSize: tableSizeFor(255),
      hashes: CATCH_ALL_CODES.map((code) => ({ code, next: profile })), noMatch: profile });
    return { node: label };
  }

  return { compile, catchAll, nodes, warnings };
}

module.exports = { matcher, continueAfter, createGraphBuilder };
