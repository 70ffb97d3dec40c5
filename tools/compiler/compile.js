'use strict';
// The data compiler: from a data set description and labelled examples to a writer
// model (docs/datafile.md) holding one profile per distinct label of each component, the
// components' default profiles, and for every header a component reads a performance and
// a predictive graph learned from the examples. The same inputs give the same model, and
// so the same file, byte for byte: every collection is built in a sorted order.

const { toByteString } = require('./tokens');
const { learnTree } = require('./tree');
const { mergeChains, emitTreeGraphs, emitExactGraphs } = require('./graph');
const { PSEUDO_HEADER_SEPARATOR } = require('../lib/datafile-writer');

const cmp = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const KEY_SEPARATOR = '\u0001';

function mode(values) {
  const m = new Map();
  for (const v of values) m.set(v, (m.get(v) || 0) + 1);
  let best = null; let bc = -1;
  for (const [v, c] of [...m].sort((a, b) => cmp(a[0], b[0]))) if (c > bc) { best = v; bc = c; }
  return best;
}

// The evidence text an example gives for a header entry (a name, or a list of names
// for a pseudo-header whose value joins theirs), or null when it lacks one of them.
function headerText(example, name) {
  const names = Array.isArray(name) ? name : [name];
  const lower = new Map(Object.entries(example.headers).map(([k, v]) => [k.toLowerCase(), v]));
  const parts = [];
  for (const n of names) {
    const v = lower.get(n.toLowerCase());
    if (v === undefined || v === null) return null;
    parts.push(v);
  }
  return toByteString(parts.join(PSEUDO_HEADER_SEPARATOR));
}

// Profiles of one component: [{key, fields, id, count}], sorted by key, with the
// unknown label always present (it is the component's default).
function profilesOf(component, examples, index) {
  const groups = new Map();
  const keyOf = (fields) => component.key.map((k) => fields[k]).join(KEY_SEPARATOR);
  for (const e of examples) {
    const f = e.labels[component.name];
    const k = keyOf(f);
    if (!groups.has(k)) groups.set(k, []);
    groups.get(k).push(f);
  }
  const unknownKey = keyOf(component.unknown);
  if (!groups.has(unknownKey)) groups.set(unknownKey, []);
  const keys = [...groups.keys()].sort(cmp);
  return keys.map((key, rank) => {
    const list = groups.get(key);
    const fields = {};
    component.key.forEach((k, j) => { fields[k] = key.split(KEY_SEPARATOR)[j]; });
    for (const x of component.extra || []) fields[x] = list.length ? mode(list.map((f) => f[x])) : component.unknown[x];
    return { key, fields, id: (index + 1) * 100000 + rank + 1, count: list.length, unknown: key === unknownKey };
  });
}

// Returns the writer model. options: {name, published, nextUpdate, tree: learner
// options over those of the description's components and headers, progress(message)}.
function compileModel(dataset, examples, options = {}) {
  const progress = options.progress || (() => {});
  const model = {
    name: options.name || dataset.name,
    published: options.published || dataset.published || '2026-12-01',
    nextUpdate: options.nextUpdate || dataset.nextUpdate || '2027-03-01',
    components: [], properties: [], profiles: [], nodes: [],
  };
  const profilesByComponent = new Map();
  dataset.components.forEach((c, ci) => profilesByComponent.set(c.name, profilesOf(c, examples, ci)));

  dataset.components.forEach((c, ci) => {
    const profiles = profilesByComponent.get(c.name);
    const idOfKey = new Map(profiles.map((p) => [p.key, p.id]));
    const unknownId = profiles.find((p) => p.unknown).id;
    const keyOf = (f) => c.key.map((k) => f[k]).join(KEY_SEPARATOR);
    const headers = [];
    c.headers.forEach((h, hi) => {
      const prefix = `c${ci}h${hi}`;
      const rows = [];
      for (const e of examples) {
        const text = headerText(e, h.name);
        if (text === null) continue;
        // A component may count some requests several times (browsers outnumber crawlers
        // in traffic, not in the crawler list); the tree then leans their way where the
        // evidence cannot tell.
        const times = c.repeat ? c.repeat(e) : 1;
        for (let k = 0; k < times; k++) rows.push({ text, label: keyOf(e.labels[c.name]), primary: e.labels[c.name][c.primary] });
      }
      const shown = Array.isArray(h.name) ? h.name.join('+') : h.name;
      let graphs;
      if (h.learn === 'exact') {
        const byValue = new Map();
        for (const r of rows) {
          const first = r.text.split(PSEUDO_HEADER_SEPARATOR)[0];
          if (first === '""' || first === '') continue;
          if (!byValue.has(first)) byValue.set(first, []);
          byValue.get(first).push(r.label);
        }
        const entries = new Map([...byValue].map(([v, labels]) => [v, idOfKey.get(mode(labels))]));
        graphs = emitExactGraphs(entries, prefix, unknownId);
        progress(`${c.name} ${shown}: ${entries.size} values from ${rows.length} requests`);
      } else {
        const started = Date.now();
        const tree = rows.length ? learnTree(rows, { ...c.tree, ...h.tree, ...options.tree }) : null;
        if (tree) mergeChains(tree, rows.map((r) => r.text));
        graphs = tree ? emitTreeGraphs(tree, (label) => idOfKey.get(label), prefix, { fallback: h.fallback !== false })
          : emitExactGraphs(new Map(), prefix, unknownId);
        progress(`${c.name} ${shown}: ${graphs.nodes.length} nodes from ${rows.length} requests in ${((Date.now() - started) / 1000).toFixed(1)} s`);
      }
      model.nodes.push(...graphs.nodes);
      headers.push({ name: h.name, performance: graphs.performance, predictive: graphs.predictive });
    });
    model.components.push({ id: c.id, name: c.name, defaultProfile: unknownId, headers });
  });

  dataset.properties.forEach((p, i) => {
    model.properties.push({
      name: p.name, component: p.component, valueType: p.valueType, ...(p.storage ? { storage: p.storage } : {}),
      isList: !!p.isList, description: p.description, category: p.category, show: true, showValues: true, displayOrder: i,
    });
  });
  for (const c of dataset.components) {
    const all = profilesByComponent.get(c.name);
    for (const pr of all) {
      const values = {};
      for (const p of dataset.properties) if (p.component === c.name) values[p.name] = p.value(pr, all);
      model.profiles.push({ id: pr.id, component: c.name, values });
    }
  }
  return model;
}

module.exports = { compileModel, headerText, profilesOf };
