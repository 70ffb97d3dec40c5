'use strict';
// TEST ORACLE ONLY. A JavaScript re-implementation of how the engine walks a Hash data
// file's graphs for a request, used by the compiler's tests and accuracy tooling to check
// a data file quickly and where the native module is not built. It follows the engine's
// exact walk (window hashes over position ranges, single-hash, sorted-list and hash-table
// nodes, the predictive or performance graph, query before header, a component's headers
// in their order with pseudo-header values joined from their segments) but implements
// neither difference nor drift tolerances nor special evidence. Detection for users goes
// through the engine itself.

const { readDataFile } = require('../lib/datafile-reader');
const { POWERS, HASH_MULTIPLIER } = require('../lib/hash');

const signed8 = (b) => (b << 24) >> 24;

function findCode(node, c) {
  const h = node.codes;
  if (node.tableSize > 0) {
    const slot = c % node.tableSize;
    if (h[slot] === c) return slot;
    if (h[slot] !== 0 || node.next[slot] <= 0) return -1;
    for (let k = node.next[slot]; k < h.length && h[k] !== 0; k++) if (h[k] === c) return k;
    return -1;
  }
  let lo = 0; let hi = h.length - 1;
  while (lo <= hi) {
    const mid = lo + ((hi - lo) >> 1);
    if (h[mid] === c) return mid;
    if (h[mid] < c) lo = mid + 1; else hi = mid - 1;
  }
  return -1;
}

// Loads an image (Buffer) and returns {detect(evidence, options), parsed}.
function loadOracle(image) {
  const parsed = readDataFile(image);
  if (parsed.problems.length) throw new Error(`data file problems: ${parsed.problems.slice(0, 3).join('; ')}`);
  const nodes = new Map();
  for (const n of parsed.nodes) {
    nodes.set(n.offset, {
      noMatch: n.noMatchOffset, first: n.firstPosition, last: n.lastPosition, W: n.windowLength,
      tableSize: n.tableSize, codes: Uint32Array.from(n.hashes.map((x) => x.code)), next: Int32Array.from(n.hashes.map((x) => x.nextOffset)),
    });
  }
  const profileByOffset = new Map(parsed.profiles.map((p) => [p.offset, p]));
  const valueNames = parsed.values.map((v) => v.name);
  const propsByComponent = parsed.components.map((_, ci) => parsed.properties.map((p, i) => [p, i]).filter(([p]) => p.componentIndex === ci));

  // One walk from a root offset over the text's bytes: {matched, profileOffset, nodes,
  // windows} (windows: how many window hashes were tested against nodes' codes).
  const walk = (root, bytes) => {
    let offset = root; let F = 0; let L = 0; let matched = 0; let first = true; let visited = 0; let windows = 0;
    while (offset > 0) {
      const node = nodes.get(offset);
      if (!node) throw new Error(`no node at ${offset}`);
      if (first) { F = node.first; L = node.last; first = false; } else { F += node.first; L += node.last; }
      visited++;
      const n = bytes.length; const W = node.W;
      let target = node.noMatch;
      if (F >= 0 && F + W <= n && W > 0) {
        let h = 0;
        for (let i = F; i < F + W; i++) h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[i])) >>> 0;
        for (let p = F; ; p++) {
          windows++;
          let k;
          if (node.codes.length === 1) k = node.codes[0] === h ? 0 : -1; else k = findCode(node, h);
          if (k >= 0) { target = node.next[k]; matched++; break; }
          if (p >= L || p + W >= n) break;
          h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[p + W]) - Math.imul(signed8(bytes[p]), POWERS[W])) >>> 0;
        }
      }
      offset = target;
    }
    return { matched: matched > 0, profileOffset: -offset, nodes: visited, windows };
  };

  const componentRoots = parsed.components.map((c) => c.pairs.map((pair) => ({
    header: pair.header, segments: pair.header.split('\x1f').filter(Boolean), roots: parsed.rootNodes[pair.value],
  })));

  // evidence: {"header.user-agent": "...", "query.x": ...}. Returns per component
  // {profileId, profileOffset, method, header, nodes, windows} or null (nodes and windows
  // count every walk made for the component, unmatched ones included), and values(name).
  function detect(evidence, { usePerformanceGraph = false, usePredictiveGraph = true } = {}) {
    const byPrefix = { query: new Map(), header: new Map() };
    for (const [k, v] of Object.entries(evidence)) {
      const dot = k.indexOf('.');
      const prefix = k.slice(0, dot); const field = k.slice(dot + 1).toLowerCase();
      if (byPrefix[prefix]) byPrefix[prefix].set(field, String(v));
    }
    const results = parsed.components.map((c, ci) => {
      let nodesWalked = 0; let windowsTested = 0;
      const counted = (w) => { nodesWalked += w.nodes; windowsTested += w.windows; return w; };
      for (const prefix of ['query', 'header']) {
        const fields = byPrefix[prefix];
        for (const entry of componentRoots[ci]) {
          const texts = [];
          if (fields.has(entry.header.toLowerCase())) texts.push(fields.get(entry.header.toLowerCase()));
          if (entry.segments.length >= 2 && entry.segments.every((s) => fields.has(s.toLowerCase()))) {
            texts.push(entry.segments.map((s) => fields.get(s.toLowerCase())).join('\x1f'));
          }
          for (const text of texts) {
            const bytes = Buffer.from(text, 'utf8');
            let r = null; let method = null;
            if (usePerformanceGraph) { const w = counted(walk(entry.roots.performanceRoot, bytes)); if (w.matched) { r = w; method = 'PERFORMANCE'; } }
            if (!r && usePredictiveGraph) { const w = counted(walk(entry.roots.predictiveRoot, bytes)); if (w.matched) { r = w; method = 'PREDICTIVE'; } }
            if (r) {
              const profile = profileByOffset.get(r.profileOffset);
              return { profileOffset: r.profileOffset, profileId: profile ? profile.profileId : null, method, header: entry.header, profile,
                nodes: nodesWalked, windows: windowsTested };
            }
          }
        }
      }
      return null;
    });
    const values = (name) => {
      const pi = parsed.properties.findIndex((p) => p.name.toLowerCase() === name.toLowerCase());
      if (pi < 0) throw new Error(`no property ${name}`);
      const r = results[parsed.properties[pi].componentIndex];
      if (!r || !r.profile) return null;
      const p = parsed.properties[pi];
      return r.profile.valueIndexes.filter((x) => x >= p.firstValueIndex && x <= p.lastValueIndex).map((x) => valueNames[x]);
    };
    const deviceId = results.map((r) => (r && r.profileId ? r.profileId : 0)).join('-');
    return { results, values, deviceId };
  }
  return { detect, parsed, propsByComponent };
}

module.exports = { loadOracle };
