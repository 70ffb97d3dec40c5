#!/usr/bin/env node
'use strict';
// How much of a request each component's graph scans: the windows (window hashes tested
// against a node's codes) a detection evaluates, per component, over the benchmark's two
// mixes (the traffic-shaped set of bench/user-agents.js and the distinct long-tail
// requests of bench/long-tail.js). Prints per mix and component the median, p99 and
// maximum of windows per detection and of windows per User-Agent byte, the nodes visited,
// and the requests that cost the most windows with their figures per component.
//
//   node tools/windows-report.js [--data file] [--top N] [--mix bench|long-tail] [--by-tier]
//
// --by-tier compiles the model of the current tables (not --data) and prints, per mix and
// User-Agent graph, the tiers whose nodes evaluate the most windows: `matcher#n.tier` (the
// matchers the graph builders name: hardware, android, crawlerSecondLook, everyToken, ...;
// `.gate` the gate before a tier), with windows per request, visits, matches, nodes and the
// first text of the tier's largest node. Equal nodes are written once
// (tools/compiler/share-nodes.js): a node shared by several tiers counts under the first.

const fs = require('node:fs');
const path = require('node:path');
const { loadOracle } = require('./compiler/oracle');

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : dflt; };

function quantile(sorted, q) { return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0; }

// Returns {components: [{name, windows: [], perByte: [], nodes: []}], requests: [{ua, windows: [...]}]}.
function measure(oracle, uas) {
  const names = oracle.parsed.components.map((c) => c.name);
  const components = names.map((name) => ({ name, windows: [], perByte: [], nodes: [] }));
  const requests = [];
  for (const ua of uas) {
    const { results } = oracle.detect({ 'header.user-agent': ua });
    const bytes = Buffer.byteLength(ua);
    const per = results.map((r) => (r ? r.windows : 0));
    results.forEach((r, ci) => {
      if (!r) return;
      components[ci].windows.push(r.windows);
      components[ci].perByte.push(bytes ? r.windows / bytes : 0);
      components[ci].nodes.push(r.nodes);
    });
    requests.push({ ua, bytes, windows: per, total: per.reduce((a, b) => a + b, 0) });
  }
  return { names, components, requests };
}

function report(title, { names, components, requests }, top) {
  const out = [];
  const bytes = requests.reduce((n, r) => n + r.bytes, 0);
  out.push(`## ${title}: ${requests.length} requests, ${(bytes / Math.max(1, requests.length)).toFixed(1)} bytes on average`);
  out.push('');
  out.push('| component | windows: mean | median | p99 | max | windows per byte: median | p99 | max | nodes: mean | max |');
  out.push('|---|---|---|---|---|---|---|---|---|---|');
  const row = (name, w, pb, nodes) => {
    const s = [...w].sort((a, b) => a - b); const b = [...pb].sort((a, b) => a - b); const n = [...nodes].sort((a, b) => a - b);
    const mean = (x) => (x.length ? x.reduce((a, c) => a + c, 0) / x.length : 0);
    out.push(`| ${name} | ${mean(s).toFixed(1)} | ${quantile(s, 0.5)} | ${quantile(s, 0.99)} | ${s[s.length - 1] || 0} | ${quantile(b, 0.5).toFixed(2)} | ${quantile(b, 0.99).toFixed(2)} | ${(b[b.length - 1] || 0).toFixed(2)} | ${mean(n).toFixed(1)} | ${n[n.length - 1] || 0} |`);
  };
  for (const c of components) if (c.windows.length) row(c.name, c.windows, c.perByte, c.nodes);
  row('all three', requests.map((r) => r.total), requests.map((r) => (r.bytes ? r.total / r.bytes : 0)),
    requests.map((_, i) => components.reduce((n, c) => n + (c.nodes[i] || 0), 0)));
  out.push('');
  out.push(`The ${top} requests that cost the most windows (windows per component: ${names.join(', ')}):`);
  out.push('');
  const worst = [...requests].sort((a, b) => b.total - a.total || (a.ua < b.ua ? -1 : 1)).slice(0, top);
  for (const r of worst) {
    const shown = r.ua.length > 110 ? `${r.ua.slice(0, 107)}...` : r.ua;
    out.push(`- ${r.total} (${r.windows.join(' + ')}), ${r.bytes} bytes, ${(r.total / Math.max(1, r.bytes)).toFixed(2)}/byte: \`${shown.replace(/`/g, "'")}\``);
  }
  out.push('');
  return out.join('\n');
}

// The longest walk of each component's User-Agent graph, in nodes: every node scans at
// most one window per byte of the request, so this bounds windows per byte on any request.
function longestWalks(oracle) {
  const { parsed } = oracle;
  const byOffset = new Map(parsed.nodes.map((n) => [n.offset, n]));
  const memo = new Map();
  const longest = (offset) => {
    if (offset <= 0) return 0;
    if (memo.has(offset)) return memo.get(offset);
    memo.set(offset, Infinity); // a cycle shows as an unbounded walk
    const n = byOffset.get(offset);
    let best = longest(n.noMatchOffset);
    // In a table, records of code 0 are empty slots or lead to a run of records.
    for (const h of n.hashes) if (!(n.tableSize > 0 && h.code === 0)) best = Math.max(best, longest(h.nextOffset));
    memo.set(offset, best + 1);
    return best + 1;
  };
  return parsed.components.map((c) => {
    const ua = c.pairs.find((pair) => pair.header.toLowerCase() === 'user-agent');
    return { name: c.name, nodes: ua ? longest(parsed.rootNodes[ua.value].predictiveRoot) : 0 };
  });
}

// Walks the compiled model's User-Agent graph of each component over `uas`, as the engine
// does (tools/compiler/oracle.js), and adds up the windows per node group (matcher and tier).
function byTier(uas, top) {
  const { compileModel } = require('./compiler/compile');
  const { dataset } = require('./compiler/default-dataset');
  const { POWERS, HASH_MULTIPLIER } = require('./lib/hash');
  const { model } = compileModel(dataset, {});
  const byLabel = new Map(model.nodes.map((n) => [n.label, { n, codes: new Map(n.hashes.map((h) => [h.code, h.next])) }]));
  const signed8 = (b) => (b << 24) >> 24;
  const out = [];
  for (const c of model.components) {
    const header = c.headers.find((h) => h.name === 'User-Agent');
    if (!header) continue;
    const groups = new Map();
    for (const ua of uas) {
      const bytes = Buffer.from(ua, 'utf8');
      let at = header.performance; let F = 0; let L = 0; let first = true;
      while (typeof at === 'string') {
        const { n, codes } = byLabel.get(at);
        if (first) { F = n.first; L = n.last; first = false; } else { F += n.first; L += n.last; }
        let next = n.noMatch; let windows = 0; let matched = 0;
        if (F >= 0 && F + n.window <= bytes.length) {
          let h = 0;
          for (let i = F; i < F + n.window; i++) h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[i])) >>> 0;
          for (let p = F; ; p++) {
            windows++;
            if (codes.has(h)) { next = codes.get(h); matched = 1; break; }
            if (p >= L || p + n.window >= bytes.length) break;
            h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[p + n.window]) - Math.imul(signed8(bytes[p]), POWERS[n.window])) >>> 0;
          }
        }
        const key = n.group || n.label;
        const g = groups.get(key) || { windows: 0, visits: 0, matched: 0, nodes: new Set(), largest: n };
        g.windows += windows; g.visits++; g.matched += matched; g.nodes.add(n.label);
        if (n.hashes.length > g.largest.hashes.length) g.largest = n;
        groups.set(key, g);
        at = next;
      }
    }
    out.push(`${c.name} User-Agent, the ${top} costliest tiers:`);
    out.push('');
    out.push('| tier | windows per request | visits | matched | nodes | window, codes, first text of its largest node |');
    out.push('|---|---|---|---|---|---|');
    for (const [key, g] of [...groups].sort((a, b) => b[1].windows - a[1].windows).slice(0, top)) {
      out.push(`| ${key} | ${(g.windows / uas.length).toFixed(1)} | ${g.visits} | ${g.matched} | ${g.nodes.size} | ${g.largest.window}, ${g.largest.hashes.length}, ${JSON.stringify(g.largest.sample || '').replace(/\|/g, '\\|')} |`);
    }
    out.push('');
  }
  return out.join('\n');
}

function main() {
  const root = path.join(__dirname, '..');
  const file = opt('--data', path.join(root, 'data', 'default.hash'));
  const top = Number(opt('--top', '20'));
  const only = opt('--mix', null);
  const oracle = loadOracle(fs.readFileSync(file));
  const walks = longestWalks(oracle);
  process.stdout.write(`Worst case: the longest walk of each User-Agent graph, nodes (so windows per byte at most): ${walks.map((w) => `${w.name} ${w.nodes}`).join(', ')}\n\n`);
  const mixes = [];
  if (!only || only === 'bench') mixes.push(['bench set (bench/user-agents.js)', require('../bench/user-agents').benchUserAgents()]);
  if (!only || only === 'long-tail') mixes.push(['long tail (bench/long-tail.js, distinct)', require('../bench/long-tail').longTailUserAgents()]);
  for (const [title, uas] of mixes) {
    if (!uas.length) { process.stdout.write(`## ${title}: no requests (validation files absent)\n\n`); continue; }
    if (args.includes('--by-tier')) process.stdout.write(`## ${title}\n\n${byTier(uas, top)}\n`);
    else process.stdout.write(`${report(title, measure(oracle, uas), top)}\n`);
  }
}

if (require.main === module) main();

module.exports = { measure, byTier };
