'use strict';
// Anchors: short windows that stand for longer tokens, so that one node can look for
// tokens of many lengths at once. The anchor of a token is the substring of the given
// width that least often occurs in requests of real browsers that do not carry the token
// (those requests serve as a check only: nothing is learned from them), and, among those,
// the one no other token of the set shares, then the earliest (or, for tokens that stand
// next to each other, the earliest first).

const { humanUserAgents } = require('../knowledge/crawlers/human');

// How many reference texts hold each substring of the width, by the list of references
// (each caller keeps its list, so one list is counted once per width).
const gramCache = new WeakMap();
function gramCounts(width, references) {
  if (!gramCache.has(references)) gramCache.set(references, new Map());
  const byWidth = gramCache.get(references);
  if (byWidth.has(width)) return byWidth.get(width);
  const counts = new Map();
  for (const r of references) {
    const seen = new Set();
    for (let i = 0; i + width <= r.length; i++) seen.add(r.slice(i, i + width));
    for (const g of seen) counts.set(g, (counts.get(g) || 0) + 1);
  }
  byWidth.set(width, counts);
  return counts;
}

// Returns Map(token -> anchor) for tokens of at least `width` bytes; shorter tokens are
// left out (the caller looks for them whole). An anchor that real requests often hold
// makes its node hit where the token is not: the caller then checks the token whole.
function chooseAnchors(tokens, width, { references = humanUserAgents(), preferPrefix = false, preferSuffix = false, avoid = null, share = false } = {}) {
  const out = new Map();
  const shared = new Map();
  for (const t of tokens) {
    if (t.length < width) continue;
    for (let i = 0; i + width <= t.length; i++) {
      const a = t.slice(i, i + width);
      if (!shared.has(a)) shared.set(a, new Set());
      shared.get(a).add(t);
    }
  }
  const inReferences = gramCounts(width, references);
  for (const t of tokens) {
    if (t.length < width) continue;
    let best = null;
    // `avoid`: Map(token -> Set of anchors already looked for), for another look by other
    // bytes; a token with no other substring keeps one of those.
    const avoided = avoid && avoid.get(t);
    const others = avoided ? t.length - width + 1 - avoided.size : 1;
    for (let i = 0; i + width <= t.length; i++) {
      const a = t.slice(i, i + width);
      if (others > 0 && avoided && avoided.has(a)) continue;
      // With preferPrefix, anchors start their tokens wherever the references allow, so
      // that the first anchor in a request starts the first token.
      // With `share` (a gate, whose anchors all lead to the same node), ties go to an
      // anchor other tokens hold too, so that the node holds fewer codes.
      const sharedBy = (shared.get(a).size > 1) !== share ? 1 : 0;
      // With preferSuffix, ties go to the last bytes: a second look for tokens whose first
      // anchors (from their first bytes) stood in another text looks for other bytes.
      const score = preferPrefix ? [inReferences.get(a) || 0, i, sharedBy]
        : [inReferences.get(a) || 0, sharedBy, preferSuffix ? t.length - i : i];
      if (!best || lessThan(score, best.score)) best = { a, score };
    }
    out.set(t, best.a);
  }
  return out;
}

function lessThan(x, y) {
  for (let k = 0; k < x.length; k++) if (x[k] !== y[k]) return x[k] < y[k];
  return false;
}

// Groups items ([token, ...rest]) by their tokens' anchors: Map(anchor -> items), in the
// items' order. A token shorter than the width is its own anchor.
function groupByAnchor(items, width, options) {
  const anchors = chooseAnchors(items.map(([t]) => t), width, options);
  const groups = new Map();
  for (const item of items) {
    const a = anchors.get(item[0]) || item[0];
    if (!groups.has(a)) groups.set(a, []);
    groups.get(a).push(item);
  }
  return groups;
}

module.exports = { chooseAnchors, groupByAnchor };
