'use strict';
// Learns one decision tree per component and header from labelled evidence texts. Every
// inner node tests whether a token occurs in the text between two positions (what a
// single-hash node of the graph tests), and sends the text to its "yes" or "no" child;
// every leaf names a label. The test chosen at a node is the token whose split gains the
// most information about the label, counted twice over: once for the component's primary
// property (say the device type), weighted up, and once for the whole label, so that the
// tree first separates what matters most and then refines. Word tokens win over n-grams
// and shorter tokens over longer ones when they split alike, which is what carries a
// label to requests the tree has not seen.

const { candidateTokens, WORD } = require('./tokens');

const xlogx = (x) => (x > 0 ? x * Math.log(x) : 0);

// examples: [{text (byte string), label (string), primary (string)}].
// Returns the root of {leaf, label} / {token, first, last, yes, no, label, count} nodes.
function learnTree(examples, options = {}) {
  const {
    primaryWeight = 4, ngramFactor = 0.9, slack = 4, maxDepth = 80, maxLength = 24,
    ngrams = [3, 4], exactChecks = 12, spreadCost = 0.01,
  } = options;
  const labelIds = new Map(); const primaryIds = new Map();
  const idOf = (m, k) => { let v = m.get(k); if (v === undefined) { v = m.size; m.set(k, v); } return v; };
  const full = Int32Array.from(examples.map((e) => idOf(labelIds, e.label)));
  const prim = Int32Array.from(examples.map((e) => idOf(primaryIds, e.primary)));
  const labelNames = [...labelIds.keys()];
  const tokens = examples.map((e) => candidateTokens(e.text, { maxLength, ngrams }));
  const cFull = new Float64Array(labelIds.size); const cPrim = new Float64Array(primaryIds.size);
  const pFull = new Float64Array(labelIds.size); const pPrim = new Float64Array(primaryIds.size);

  const majority = (idx) => {
    const counts = new Map();
    for (const i of idx) counts.set(full[i], (counts.get(full[i]) || 0) + 1);
    let best = -1; let bc = -1;
    for (const [l, c] of counts) if (c > bc || (c === bc && labelNames[l] < labelNames[best])) { best = l; bc = c; }
    return labelNames[best];
  };

  // Information gain of splitting idx into yes (the given members) and the rest.
  const gainOf = (yes, parent) => {
    const { P, sFull, sPrim } = parent;
    const touchedF = []; const touchedP = [];
    for (const i of yes) {
      if (cFull[full[i]]++ === 0) touchedF.push(full[i]);
      if (cPrim[prim[i]]++ === 0) touchedP.push(prim[i]);
    }
    const Y = yes.length; const N = P - Y;
    let syF = 0; let snF = sFull; let syP = 0; let snP = sPrim;
    for (const l of touchedF) { const y = cFull[l]; syF += xlogx(y); snF += xlogx(pFull[l] - y) - xlogx(pFull[l]); cFull[l] = 0; }
    for (const l of touchedP) { const y = cPrim[l]; syP += xlogx(y); snP += xlogx(pPrim[l] - y) - xlogx(pPrim[l]); cPrim[l] = 0; }
    const base = xlogx(P) - xlogx(Y) - xlogx(N);
    const gF = (xlogx(P) - sFull) - (xlogx(Y) - syF) - (xlogx(N) - snF);
    const gP = (xlogx(P) - sPrim) - (xlogx(Y) - syP) - (xlogx(N) - snP);
    return base >= 0 ? primaryWeight * gP + gF : 0;
  };

  const build = (idx, depth) => {
    const label = majority(idx);
    const first = full[idx[0]];
    if (depth >= maxDepth || idx.every((i) => full[i] === first)) return { leaf: true, label, count: idx.length };
    // Parent histograms.
    pFull.fill(0); pPrim.fill(0);
    for (const i of idx) { pFull[full[i]]++; pPrim[prim[i]]++; }
    let sFull = 0; let sPrim = 0;
    for (const c of pFull) sFull += xlogx(c);
    for (const c of pPrim) sPrim += xlogx(c);
    const parent = { P: idx.length, sFull, sPrim };
    // Members of each candidate token among the examples here.
    const members = new Map();
    for (const i of idx) {
      for (const t of tokens[i].keys()) {
        let m = members.get(t);
        if (!m) { m = []; members.set(t, m); }
        m.push(i);
      }
    }
    // A token found at nearly the same position in every request is cheap to look for
    // (the node scans a narrow range) and is more likely a fixed part of the format.
    const factor = (t, m) => {
      let lo = Infinity; let hi = -Infinity; let word = false;
      for (const i of m) {
        const v = tokens[i].get(t);
        const pos = v === undefined ? examples[i].text.indexOf(t) : v >> 1;
        if (v !== undefined && (v & 1) === WORD) word = true;
        if (pos < lo) lo = pos;
        if (pos > hi) hi = pos;
      }
      return (word ? 1 : ngramFactor) / (1 + spreadCost * (hi - lo));
    };
    const scored = [];
    for (const [t, m] of members) {
      if (m.length === idx.length) continue;
      const g = gainOf(m, parent);
      if (g <= 1e-9) continue;
      scored.push({ t, g: g * factor(t, m) });
    }
    if (!scored.length) return { leaf: true, label, count: idx.length };
    const better = (a, b) => (a.g !== b.g ? a.g > b.g : a.t.length !== b.t.length ? a.t.length < b.t.length : a.t < b.t);
    scored.sort((a, b) => (better(a, b) ? -1 : better(b, a) ? 1 : 0));
    // The engine tests containment, not membership of the token list: recount the best
    // candidates exactly, as substrings anywhere, and keep the best of those.
    let best = null;
    for (const c of scored.slice(0, exactChecks)) {
      const yes = idx.filter((i) => examples[i].text.includes(c.t));
      if (yes.length === idx.length) continue;
      const cand = { t: c.t, g: gainOf(yes, parent) * factor(c.t, yes), yes };
      if (cand.g > 1e-9 && (!best || better(cand, best))) best = cand;
    }
    if (!best) return { leaf: true, label, count: idx.length };
    const yesSet = new Set(best.yes);
    const no = idx.filter((i) => !yesSet.has(i));
    let lo = Infinity; let hi = -Infinity;
    for (const i of best.yes) { const p = examples[i].text.indexOf(best.t); if (p < lo) lo = p; if (p > hi) hi = p; }
    const node = { token: best.t, first: Math.max(0, lo - slack), last: Math.min(30000, hi + slack), label, count: idx.length };
    node.yes = build(best.yes, depth + 1);
    node.no = build(no, depth + 1);
    return node;
  };
  if (!examples.length) return null;
  return build(examples.map((_, i) => i), 0);
}

// Where a text ends up in a tree: the leaf's label and whether any test matched.
function classify(tree, text) {
  let n = tree; let matched = false;
  while (!n.leaf) {
    const p = text.indexOf(n.token, n.first);
    if (p >= 0 && p <= n.last) { matched = true; n = n.yes; } else n = n.no;
  }
  return { label: n.label, matched };
}

module.exports = { learnTree, classify };
