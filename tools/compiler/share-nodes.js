'use strict';
// Equal nodes written once. Builders make the same node in several places (a tier's check
// behind each level of its anchors, a sub-matcher reached from two graphs of a tier): two
// nodes of the same window, range, codes, and the same nodes or profiles after each code
// and after no match walk alike from wherever they are reached, so every reference to the
// second can point at the first. The walk, and so every answer and every window evaluated,
// stays the same; the file holds fewer nodes.

// Returns the nodes to write, in their order with the repeats and the unreached left out, and rewrites the
// references of those (and `roots`, an array of labels or profile ids) to the first of each
// set of equal nodes. `nodes` are one graph's writer nodes ({label, noMatch, hashes: [{code,
// next}], ...}); a reference is a node's label or a profile id.
function shareEqualNodes(nodes, roots) {
  const byLabel = new Map(nodes.map((n) => [n.label, n]));
  const same = new Map(); // label -> label of the first equal node
  const byKey = new Map();
  const ref = (x) => (typeof x === 'string' ? `n${canonical(x)}` : `p${x}`);
  function canonical(label) {
    if (same.has(label)) return same.get(label);
    const n = byLabel.get(label);
    if (!n) return label; // a node of another graph: left as it is
    // Children before their parent; the graphs are acyclic, so this ends.
    const key = [n.window, n.first, n.last, n.shape, n.tableSize || 0, ref(n.noMatch),
      ...n.hashes.map((h) => `${h.code}:${ref(h.next)}`)].join(' ');
    if (!byKey.has(key)) byKey.set(key, label);
    same.set(label, byKey.get(key));
    return byKey.get(key);
  }
  for (const n of nodes) {
    if (canonical(n.label) !== n.label) continue;
    if (typeof n.noMatch === 'string') n.noMatch = canonical(n.noMatch);
    for (const h of n.hashes) if (typeof h.next === 'string') h.next = canonical(h.next);
  }
  const shared = roots.map((r) => (typeof r === 'string' ? canonical(r) : r));
  // Nodes no walk reaches (a builder's try it then did not use) are left out too.
  const reached = new Set();
  const stack = shared.filter((r) => typeof r === 'string');
  while (stack.length) {
    const label = stack.pop();
    if (reached.has(label) || !byLabel.has(label)) continue;
    reached.add(label);
    const n = byLabel.get(label);
    if (typeof n.noMatch === 'string') stack.push(n.noMatch);
    for (const h of n.hashes) if (typeof h.next === 'string') stack.push(h.next);
  }
  return { nodes: nodes.filter((n) => reached.has(n.label)), roots: shared };
}

module.exports = { shareEqualNodes };
