'use strict';
// The data compiler: from the data set description (default-dataset.js) and the knowledge
// tables (tools/knowledge) to a writer model (docs/datafile.md): every component's
// profiles, its default profile, and per header it reads one graph, which serves as both
// the performance and the predictive graph. The same inputs give the same model, and so
// the same file, byte for byte.

const { ProfileRegistry } = require('./profiles');
const { createGraphBuilder } = require('./matcher');
const { shareEqualNodes } = require('./share-nodes');
const builders = {
  HardwarePlatform: require('./graphs/hardware'),
  Platform: require('./graphs/platform'),
  Browser: require('./graphs/browser'),
};

// Hint texts are short; User-Agents are scanned up to this position, and a tier of
// texts of many lengths once, by anchor (tools/compiler/matcher.js).
const HINT_RANGE = { first: 0, last: 255 };
const USER_AGENT_RANGE = { first: 0, last: 2047, oneScan: true };

// Returns {model, registries, warnings}. options: {crawlerExclude: Set of crawler
// patterns to leave out, progress(message)}.
function compileModel(dataset, options = {}) {
  const progress = options.progress || (() => {});
  const model = {
    name: options.name || dataset.name,
    published: options.published || dataset.published,
    nextUpdate: options.nextUpdate || dataset.nextUpdate,
    components: [], properties: [], profiles: [], nodes: [],
  };
  const warnings = [];
  const registries = new Map();
  dataset.components.forEach((c, ci) => {
    const reg = new ProfileRegistry(c.name, c.base, c.key, c.unknown);
    registries.set(c.name, reg);
    const headers = [];
    const graphNodes = [];
    const roots = [];
    c.headers.forEach((h, hi) => {
      const started = Date.now();
      const userAgent = h.graph === 'userAgent';
      const builder = createGraphBuilder(`c${ci}h${hi}`, userAgent ? USER_AGENT_RANGE : HINT_RANGE);
      const m = builders[c.name][`${h.graph}Matcher`](reg, options);
      // A User-Agent that names nothing known still gets a profile: the component's Unknown
      // one unless the matcher names another;
      // a hint that names nothing known leaves the next header to answer.
      if (userAgent) m.miss = builder.catchAll(m.catchAll === undefined ? reg.unknown : m.catchAll);
      const root = builder.compile(m);
      if (typeof root === 'number') throw new Error(`${c.name} ${h.name}: the graph has no node`);
      for (const n of builder.nodes) graphNodes.push(n);
      roots.push(root);
      warnings.push(...builder.warnings.map((w) => `${c.name} ${h.name}: ${w}`));
      headers.push({ name: h.name });
      const shown = Array.isArray(h.name) ? h.name.join('+') : h.name;
      const hashes = builder.nodes.reduce((n, x) => n + x.hashes.length, 0);
      progress(`${c.name} ${shown}: ${builder.nodes.length} nodes, ${hashes} hashes in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    });
    // The component's graphs (its profiles are theirs alone) share their equal nodes.
    const shared = shareEqualNodes(graphNodes, roots);
    for (const n of shared.nodes) model.nodes.push(n);
    headers.forEach((h, i) => { h.performance = shared.roots[i]; h.predictive = shared.roots[i]; });
    const hashes = shared.nodes.reduce((n, x) => n + x.hashes.length, 0);
    progress(`${c.name}: ${shared.nodes.length} nodes, ${hashes} hashes once equal nodes are shared (of ${graphNodes.length} nodes)`);
    model.components.push({ id: c.id, name: c.name, defaultProfile: reg.unknown, headers });
  });

  dataset.properties.forEach((p, i) => {
    model.properties.push({
      name: p.name, component: p.component, valueType: p.valueType, ...(p.storage ? { storage: p.storage } : {}),
      isList: !!p.isList, description: p.description, category: p.category, show: true, showValues: true, displayOrder: i,
    });
  });
  for (const c of dataset.components) {
    for (const pr of registries.get(c.name).list) {
      const values = {};
      for (const p of dataset.properties) {
        if (p.component !== c.name) continue;
        const v = p.value(pr.fields);
        if (v !== undefined) values[p.name] = v;
      }
      model.profiles.push({ id: pr.id, component: c.name, values });
    }
  }
  return { model, registries, warnings };
}

module.exports = { compileModel };
