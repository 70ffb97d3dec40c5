'use strict';
// A reference of the Hash graph walk over an image parsed by
// readDataFile, for tests and for documenting which evidence reaches which profile in the
// fixture models. It follows the engine's algorithm step by step (scan ranges, single-hash
// and list nodes, difference and drift passes with breakDepth); it is not fast and does
// not need to be.

const { readDataFile } = require('./datafile-reader');
const { POWERS, HASH_MULTIPLIER } = require('./hash');

const signed8 = (b) => (b << 24) >> 24;
const INT_MAX = 0x7fffffff;

function findCodeInNode(node, c) {
  const h = node.hashes;
  if (node.tableSize > 0) {
    const slot = h[c % node.tableSize];
    if (!slot) return null;
    if (slot.code === c) return slot;
    if (slot.code !== 0) return null;
    if (slot.nextOffset > 0) {
      for (let k = slot.nextOffset; k < h.length && h[k].code !== 0; k++) if (h[k].code === c) return h[k];
    }
    return null;
  }
  let lo = 0; let hi = node.hashCount - 1;
  while (lo <= hi) {
    const mid = lo + Math.floor((hi - lo) / 2);
    if (h[mid].code === c) return h[mid];
    if (h[mid].code < c) lo = mid + 1; else hi = mid - 1;
  }
  return null;
}

// Scans windows of `text` from F to L; `test(hash, p)` returns true to accept.
function scan(bytes, F, L, W, test) {
  const n = bytes.length;
  if (F < 0 || F + W > n || W < 1) return -1;
  let h = 0;
  for (let i = F; i < F + W; i++) h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[i])) >>> 0;
  for (let p = F; ; p++) {
    if (test(h, p)) return p;
    if (p >= L || p + W >= n) return -1;
    h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[p + W]) - Math.imul(signed8(bytes[p]), POWERS[W])) >>> 0;
  }
}

function createState(parsed, config) {
  return {
    parsed, config, nodeAt: new Map(parsed.nodes.map((n) => [n.offset, n])),
    allowedDifference: 0, allowedDrift: 0, totalDifference: 0, maxDrift: 0, iterations: 0,
    matchedNodes: 0, performanceMatches: 0, predictiveMatches: 0, breakDepth: INT_MAX, trace: [],
  };
}

function evaluateNode(s, node, bytes) {
  const F = s.firstPosition; const L = s.lastPosition; const W = node.windowLength; const n = bytes.length;
  const exact = s.nodesInWalk < s.breakDepth || (s.allowedDifference === 0 && s.allowedDrift === 0);
  let hit = null; let at = -1;
  const driftFrom = (p) => { s.maxDrift = Math.max(s.maxDrift, p < F ? F - p : p - L); };
  const widened = () => [F < s.allowedDrift ? 0 : F - s.allowedDrift, L + s.allowedDrift >= n ? n - 1 : L + s.allowedDrift];
  if (node.hashCount === 1) {
    const c = node.hashes[0].code;
    if (exact) at = scan(bytes, F, L, W, (h) => h === c);
    else if (s.allowedDifference > 0) {
      let best = -1;
      scan(bytes, F, L, W, (h, p) => { const d = Math.abs((h - c) | 0); if (best < 0 || d < best) { best = d; at = p; } return false; });
      if (best < 0 || best > s.allowedDifference) at = -1; else s.totalDifference += best;
    } else {
      const [f, l] = widened();
      at = scan(bytes, f, l, W, (h) => h === c);
      if (at >= 0) driftFrom(at);
    }
    if (at >= 0) hit = node.hashes[0];
  } else {
    const within = (h) => {
      for (let d = 0; d <= s.allowedDifference; d++) {
        const x = findCodeInNode(node, (h + d) >>> 0) || findCodeInNode(node, (h - d) >>> 0);
        if (x) { s.totalDifference += d; return x; }
      }
      return null;
    };
    if (exact) at = scan(bytes, F, L, W, (h) => !!(hit = findCodeInNode(node, h)));
    else if (s.allowedDifference > 0) at = scan(bytes, F, L, W, (h) => !!(hit = within(h)));
    else {
      const [f, l] = widened();
      at = scan(bytes, f, l, W, (h) => !!(hit = findCodeInNode(node, h)));
      if (at >= 0) driftFrom(at);
    }
    if (at < 0) hit = null;
  }
  s.firstPosition = F; s.lastPosition = L;
  s.trace.push({ node: node.offset, matched: !!hit, at, window: hit ? bytes.subarray(at, at + W).toString('latin1') : null });
  if (hit) { s.matchedNodes++; return hit.nextOffset; }
  return node.noMatchOffset;
}

// One walk from a root offset (processFromRoot). Returns true when a node matched.
function processFromRoot(s, rootOffset, bytes) {
  s.nodesInWalk = 0;
  const before = s.matchedNodes;
  let node = s.nodeAt.get(rootOffset);
  if (!node) throw new Error(`no node at root offset ${rootOffset}`);
  s.firstPosition = node.firstPosition; s.lastPosition = node.lastPosition;
  for (;;) {
    const next = evaluateNode(s, node, bytes);
    s.iterations++; s.nodesInWalk++;
    if (next <= 0) { s.profileOffset = -next; break; }
    node = s.nodeAt.get(next);
    if (!node) throw new Error(`no node at offset ${next}`);
    s.firstPosition += node.firstPosition; s.lastPosition += node.lastPosition;
  }
  return s.matchedNodes > before;
}

function walkWithTolerances(s, rootOffset, bytes) {
  if (processFromRoot(s, rootOffset, bytes)) return true;
  const N = s.nodesInWalk;
  const loop = (diff, drift) => {
    s.allowedDifference = diff; s.allowedDrift = drift;
    let ok = false;
    for (s.breakDepth = N; s.breakDepth >= 1 && !ok; s.breakDepth--) ok = processFromRoot(s, rootOffset, bytes);
    s.breakDepth = INT_MAX; s.allowedDifference = 0; s.allowedDrift = 0;
    return ok;
  };
  const { difference = 0, drift = 0 } = s.config;
  if (difference > 0 && loop(difference, 0)) return true;
  if (drift > 0 && loop(0, drift)) return true;
  if (difference > 0 && drift > 0) return loop(difference, drift);
  return false;
}

// Detects one component from one header's evidence text. `image` is a Buffer or the
// result of readDataFile; `component` a name or index; `header` the header name (a
// pseudo-header's names joined by 0x1F, its value the values joined the same way).
// Returns {matched, method, profileId, profileOffset, iterations, difference, drift,
// matchedNodes, trace}.
function detect(image, component, header, text, config = {}) {
  const parsed = Buffer.isBuffer(image) ? readDataFile(image) : image;
  const cfg = { usePerformanceGraph: true, usePredictiveGraph: true, allowUnmatched: false, ...config };
  const ci = typeof component === 'number' ? component : parsed.components.findIndex((c) => c.name === component);
  const comp = parsed.components[ci];
  if (!comp) throw new Error(`no component ${component}`);
  const pair = comp.pairs.find((p) => p.header.toLowerCase() === header.toLowerCase());
  if (!pair) throw new Error(`component ${comp.name} reads no header ${header}`);
  const roots = parsed.rootNodes[pair.value];
  const bytes = Buffer.isBuffer(text) ? text : Buffer.from(text, 'utf8');
  const s = createState(parsed, cfg);
  let matched = false; let offset = -1;
  if (cfg.usePerformanceGraph && walkWithTolerances(s, roots.performanceRoot, bytes)) { s.performanceMatches++; matched = true; offset = s.profileOffset; }
  else if (cfg.usePredictiveGraph && walkWithTolerances(s, roots.predictiveRoot, bytes)) { s.predictiveMatches++; matched = true; offset = s.profileOffset; }
  else if (cfg.allowUnmatched) offset = comp.defaultProfileOffset;
  const method = s.matchedNodes === 0 ? 'NONE' : s.predictiveMatches === 0 ? 'PERFORMANCE' : s.performanceMatches > 0 ? 'COMBINED' : 'PREDICTIVE';
  const profile = parsed.profiles.find((p) => p.offset === offset);
  return {
    matched, method, profileOffset: offset, profileId: profile ? profile.profileId : null,
    iterations: s.iterations, difference: s.totalDifference, drift: s.maxDrift, matchedNodes: s.matchedNodes, trace: s.trace,
  };
}

module.exports = { detect, findCodeInNode };
