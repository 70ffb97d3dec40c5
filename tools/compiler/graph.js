'use strict';
// Turns learned trees and exact-value tables into graph nodes of a writer model. A chain
// of single-token tests whose "no" branches follow each other, with tokens of one length
// that no training text reaching the chain holds two of, becomes one node holding all
// the tokens: a sorted list when there are few, a hash table when there are many. The
// performance graph of a header is the tree as learned; the predictive graph shares it
// except along the path of texts that matched nothing, which ends in a node that matches
// any first byte, so every non-empty text reaches a profile through at least one match.

const { windowHash } = require('../lib/hash');

const TABLE_FROM = 2;
const byteCode = (b) => ((b << 24) >> 24) >>> 0;
const CATCH_ALL_CODES = Array.from({ length: 255 }, (_, i) => byteCode(i + 1));

const codeOf = (token) => windowHash(Buffer.from(token, 'latin1'));

// First position in [first, last] at which any of the tokens starts, with the token.
function firstHit(text, tokens, first, last) {
  let best = -1; let which = null;
  for (const t of tokens) {
    const p = text.indexOf(t, first);
    if (p >= 0 && p <= last && (best < 0 || p < best)) { best = p; which = t; }
  }
  return which;
}

// Merges chains of the tree in place: a node gains `tokens` [{token, first, last, child}]
// and keeps `no` as the branch of texts holding none of them. `texts` are the training
// texts that reach the node; a merge is kept only when the merged node sends every one
// of them where the chain did.
function mergeChains(node, texts, maxTokens = 512) {
  if (!node || node.leaf) return;
  const inRange = (t, x) => { const p = t.indexOf(x.token, x.first); return p >= 0 && p <= x.last; };
  const tests = [{ token: node.token, first: node.first, last: node.last, child: node.yes }];
  const codes = new Set([codeOf(node.token)]);
  let first = node.first; let last = node.last;
  let tail = node.no;
  const W = node.token.length;
  while (tail && !tail.leaf && tail.token.length === W && tests.length < maxTokens && !codes.has(codeOf(tail.token))) {
    const cand = [...tests, { token: tail.token, first: tail.first, last: tail.last, child: tail.yes }];
    const f = Math.min(first, tail.first); const l = Math.max(last, tail.last);
    const tokens = cand.map((x) => x.token);
    const agree = texts.every((t) => {
      const chain = cand.find((x) => inRange(t, x));
      return firstHit(t, tokens, f, l) === (chain ? chain.token : null);
    });
    if (!agree) break;
    tests.push(cand[cand.length - 1]);
    codes.add(codeOf(tail.token));
    first = f; last = l;
    tail = tail.no;
  }
  node.tokens = tests; node.first = first; node.last = last; node.no = tail;
  const tokens = tests.map((x) => x.token);
  const byToken = new Map(tokens.map((t) => [t, []]));
  const none = [];
  for (const t of texts) {
    const hit = firstHit(t, tokens, first, last);
    (hit === null ? none : byToken.get(hit)).push(t);
  }
  for (const x of tests) mergeChains(x.child, byToken.get(x.token), maxTokens);
  mergeChains(node.no, none, maxTokens);
}

// Emits the two graphs of one header. `tree` is a merged tree; `profileOf(label)` gives
// the profile id of a leaf label; `prefix` names the nodes. `fallback` is whether the
// predictive graph ends its unmatched path in the catch-all node. Returns
// {performance, predictive, nodes}: the two root targets and the writer nodes.
function emitTreeGraphs(tree, profileOf, prefix, { fallback = true } = {}) {
  const nodes = [];
  const shared = new Map();
  let count = 0;
  const catchAll = (leafLabel, graph) => {
    const label = `${prefix}.${graph}.any`;
    nodes.push({ label, first: 0, last: 0, window: 1, shape: 'list', noMatch: profileOf(leafLabel), hashes: CATCH_ALL_CODES.map((code) => ({ code, next: profileOf(leafLabel) })) });
    return label;
  };
  const emit = (n, onNoPath, graph) => {
    if (n.leaf) {
      if (!onNoPath) return profileOf(n.label);
      return graph === 'pre' && fallback ? catchAll(n.label, graph) : profileOf(n.label);
    }
    if (!onNoPath && shared.has(n)) return shared.get(n);
    const label = `${prefix}.${onNoPath ? graph : 's'}${count++}`;
    if (!onNoPath) shared.set(n, label);
    const out = { label, first: n.first, last: n.last, window: n.token.length };
    nodes.push(out);
    const codes = n.tokens.map((x) => ({ code: codeOf(x.token), next: emit(x.child, false, graph) }));
    out.hashes = codes;
    out.shape = codes.length === 1 ? 'single' : codes.length >= TABLE_FROM && codes.every((c) => c.code !== 0) ? 'table' : 'list';
    out.noMatch = emit(n.no, onNoPath, graph);
    return label;
  };
  if (!tree) return null;
  // A root must be a node: a tree that is one leaf is served by the catch-all alone.
  if (tree.leaf) { const a = catchAll(tree.label, 'any'); return { performance: a, predictive: a, nodes }; }
  const performance = emit(tree, true, 'per');
  const predictive = emit(tree, true, 'pre');
  return { performance, predictive, nodes };
}

// Graphs that look a whole first segment up: `entries` maps a segment text (byte
// string, e.g. "\"SM-G991B\"") to a profile id. One node per text length, chained by
// their no-match branches; a text of no known value matches nothing.
function emitExactGraphs(entries, prefix, unmatchedProfile) {
  const byLength = new Map();
  for (const [text, profile] of [...entries].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0))) {
    if (!text.length || text.length > 128) continue;
    if (!byLength.has(text.length)) byLength.set(text.length, []);
    byLength.get(text.length).push({ code: codeOf(text), next: profile, text });
  }
  const lengths = [...byLength.keys()].sort((a, b) => a - b);
  const nodes = [];
  if (!lengths.length) {
    nodes.push({ label: `${prefix}.none`, first: 0, last: 0, window: 1, shape: 'list', hashes: [], noMatch: unmatchedProfile });
    return { performance: nodes[0].label, predictive: nodes[0].label, nodes };
  }
  lengths.forEach((len, i) => {
    const seen = new Set();
    const hashes = byLength.get(len).filter((h) => !seen.has(h.code) && seen.add(h.code)).map(({ code, next }) => ({ code, next }));
    nodes.push({
      label: `${prefix}.len${len}`, first: 0, last: 0, window: len,
      shape: hashes.length === 1 ? 'single' : hashes.length >= TABLE_FROM && hashes.every((h) => h.code !== 0) ? 'table' : 'list',
      hashes, noMatch: i + 1 < lengths.length ? `${prefix}.len${lengths[i + 1]}` : unmatchedProfile,
    });
  });
  return { performance: nodes[0].label, predictive: nodes[0].label, nodes };
}

module.exports = { mergeChains, emitTreeGraphs, emitExactGraphs, codeOf, CATCH_ALL_CODES };
