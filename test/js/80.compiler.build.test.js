'use strict';
// The data compiler: the matcher primitive on small hand-made matchers, compiled to a tiny
// data file and walked with the test oracle (tier precedence, the first text standing in
// the request, cut windows and their conflicts, continuations, the catch-all), then the
// default build: deterministic from process to process, every component with its headers,
// and the node shapes it writes.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { spawn } = require('node:child_process');
const { matcher, continueAfter, createGraphBuilder } = require('../../tools/compiler/matcher');
const { buildDefaultImage } = require('../../tools/compiler/build');
const { dataset } = require('../../tools/compiler/default-dataset');
const { writeDataFile } = require('../../tools/lib/datafile-writer');
const { readDataFile } = require('../../tools/lib/datafile-reader');
const { loadOracle } = require('../../tools/compiler/oracle');
const { shareEqualNodes } = require('../../tools/compiler/share-nodes');

// Outcomes of the small matchers: profile ids with a name each (property P).
const NAMES = ['unknown', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'];
const P = Object.fromEntries(NAMES.map((n, i) => [n, i + 1]));

// Compiles `m` (made by build(P) so that each test gets fresh matchers) into a one-component
// data file read on the User-Agent. Returns {name(text) → the profile name or "none" when
// the walk matched nothing, windows(text) → windows tested when a node matched, warnings, nodes}.
function compileSmall(m, { catchAll = false, oneScan = false, share = false } = {}) {
  const builder = createGraphBuilder('t', { first: 0, last: 255, oneScan });
  if (catchAll) m.miss = builder.catchAll(P.unknown);
  let root = builder.compile(m);
  if (share) ({ nodes: builder.nodes, roots: [root] } = shareEqualNodes(builder.nodes, [root]));
  const model = {
    name: 'Matcher test',
    components: [{ id: 1, name: 'C', defaultProfile: P.unknown, headers: [{ name: 'User-Agent', performance: root, predictive: root }] }],
    properties: [{ name: 'P', component: 'C' }],
    profiles: NAMES.map((n, i) => ({ id: i + 1, component: 'C', values: { P: n } })),
    nodes: builder.nodes,
  };
  const oracle = loadOracle(writeDataFile(model));
  const name = (text) => {
    const v = oracle.detect({ 'header.user-agent': text }).values('P');
    return v && v.length ? v[0] : 'none';
  };
  const windows = (text) => {
    const r = oracle.detect({ 'header.user-agent': text }).results[0];
    return r ? r.windows : null;
  };
  return { name, windows, warnings: builder.warnings, nodes: builder.nodes };
}

// [text, expected name] rows, all reported at once.
function check(name, rows) {
  const wrong = rows.filter(([text, want]) => name(text) !== want).map(([text, want]) => `${JSON.stringify(text)}: ${name(text)}, expected ${want}`);
  assert.deepEqual(wrong, []);
}

test('an earlier tier wins wherever its text stands; within a tier the first text standing wins', () => {
  const { name } = compileSmall(matcher([
    { entries: [['Edg/', P.A], ['OPR/', P.B]] },
    { entries: [['Chrome/', P.C], ['Safari/', P.D], ['Firefox', P.E]] },
  ], P.H));
  check(name, [
    ['Chrome/1 Safari/2 Edg/3', 'A'],
    ['Edg/3 Chrome/1', 'A'],
    ['x OPR/9 Edg/3', 'B'],
    ['Edg/3 OPR/9', 'A'],
    ['Chrome/1 Safari/2', 'C'],
    ['Safari/2 Chrome/1', 'D'],
    // Texts of one tier and one length share a node: the position decides, not the order
    // they were given in.
    ['Firefox Chrome/1', 'E'],
    // Found nothing: the miss outcome is reached without a matched node, which leaves the
    // next header to answer.
    ['Mozilla/5.0', 'none'],
    ['', 'none'],
    // A text at the very start and at the very end of the evidence.
    ['Edg/', 'A'],
    ['zzzz Chrome/', 'C'],
  ]);
});

test('cut windows: one node for texts of many lengths, and conflicting windows kept whole', () => {
  const { name, nodes } = compileSmall(matcher([{
    cut: 3,
    entries: [
      ['Foo/12.', P.A], ['Bar/12.', P.B], // same window "12.", two outcomes: both kept whole
      ['Foo/345.', P.C], ['Bar/345.', P.C], // same window "45.", one outcome: one window
      ['Foo/6.', P.D], ['Longer-text/78.', P.E],
      ['Q.', P.F], // shorter than the cut: looked for whole
    ],
  }], P.H));
  check(name, [
    ['x Foo/12. y', 'A'],
    ['x Bar/12. y', 'B'],
    ['Foo/345.', 'C'], ['Bar/345.', 'C'],
    // Only the last bytes of a cut text are looked for.
    ['Baz/345.', 'C'],
    ['Baz/12.', 'none'],
    ['Longer-text/78.', 'E'], ['78.', 'E'],
    // Every cut text stands in one node, so the first standing wins whatever its length.
    ['Longer-text/78. Foo/6.', 'E'],
    ['Foo/6. Longer-text/78.', 'D'],
    // A text kept whole stands in a longer window, tried before the cut node.
    ['Foo/6. Bar/12.', 'B'],
    ['Q. x', 'F'],
  ]);
  const widths = new Set(nodes.map((n) => n.window));
  assert.ok([2, 3, 7].every((w) => widths.has(w)), 'a node per window length: "Q.", the cut windows, the whole texts');
});

test('a tier of texts of many lengths is scanned once, by anchor, with the answers of a node per length', () => {
  const m = () => matcher([{ entries: [
    ['Googlebot', P.A], ['bingbot/', P.B], ['Slurp', P.C], ['Yandex', P.D], ['Bot', P.E],
    ['Baiduspider-render', P.F], ['Baiduspider', P.G],
  ] }], P.H);
  const { name, nodes } = compileSmall(m(), { oneScan: true });
  check(name, [
    ['Mozilla/5.0 (compatible; Googlebot/2.1)', 'A'],
    ['x bingbot/2.0', 'B'],
    // A text that holds another one wins over it, as the longer text does in a node per length.
    ['Baiduspider-render/2.0', 'F'],
    ['Baiduspider/2.0', 'G'],
    ['SomeBot', 'E'],
    // An anchor standing in another text: the texts are then looked for one length at a time.
    ['Slur Yandex', 'D'],
    ['Mozilla/5.0 (Windows NT 10.0) Firefox/120.0', 'none'],
  ]);
  assert.ok(nodes.length > 7, 'the anchor node and the nodes that check the texts');
  // A request holding none of the texts costs one scan of the tier, not one per length
  // (a text shorter than the anchors, "Bot", would cost a scan of its own).
  const text = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Safari/537.36';
  const tier = { entries: m().tiers[0].entries.filter(([t]) => t !== 'Bot') };
  const { windows } = compileSmall(matcher([tier], P.H), { catchAll: true, oneScan: true });
  assert.ok(windows(text) <= text.length + 2, `${windows(text)} windows for ${text.length} bytes`);
});

test('a gate before tiers most requests pass skips them in one scan with the answers of the tiers alone', () => {
  // Tiers 1 to 3 behind one gate of 4-byte anchors; "Brv" (3 bytes) is held by its
  // neighbouring bytes, which every request of at least 4 bytes gives it.
  const m = (gated) => {
    const x = matcher([
      { entries: [['Alpha/', P.A]] },
      { entries: [['Bravo', P.B], ['Brv', P.C]] },
      { entries: [['Charlie', P.D], ['Cx', P.F]] },
      { entries: [['Delta!', P.E]] },
    ], P.H);
    if (gated) x.gates = [{ from: 1, to: 3, width: 4, evidenceAtLeast: 4 }];
    return x;
  };
  const gated = compileSmall(m(true), { catchAll: true, oneScan: true });
  const plain = compileSmall(m(false), { catchAll: true, oneScan: true });
  const rows = [
    'Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101', 'Alpha/1 Delta!', 'Delta! Bravo', 'Delta! Charlie',
    'Charlie Brv)', 'xBrv', 'Brv and more', 'Delta! then Cx', 'Cx alone', 'Delt Charli Brav', 'Delta!',
    'Brav Delt Charlie Bravo', 'ABrvB', 'Delta! Alpha/',
  ];
  assert.deepEqual(rows.map(gated.name), rows.map(plain.name));
  check(gated.name, [['Delta! Bravo', 'B'], ['Delta! Charlie', 'D'], ['Charlie Brv)', 'C'], ['xBrv', 'C'], ['Delta! then Cx', 'F'], ['Delta!', 'E']]);
  // None of the texts: a scan of the first tier, one of the gate and one for "Cx" (two
  // bytes shorter than the anchors), where the tiers alone cost one scan per length.
  const text = rows[0];
  assert.ok(gated.windows(text) <= 3 * text.length + 1, `${gated.windows(text)} windows`);
  assert.ok(plain.windows(text) >= 5 * (text.length - 6), `${plain.windows(text)} windows without the gate`);
});

test('an anchor standing for texts of many lengths looks for the longer ones by their own anchors, in one scan', () => {
  // "Crawl" and names that hold it, of seven lengths: each longer name wins where it stands.
  const m = () => matcher([{ entries: [
    ['Crawl', P.A], ['Crawl4AI', P.B], ['DeepCrawl', P.C], ['Crawlspace', P.D], ['CragCrawler', P.E],
    ['AdsTxtCrawler', P.F], ['A Patent Crawler', P.G],
  ] }], P.H);
  const scanned = compileSmall(m(), { catchAll: true, oneScan: true });
  const perLength = compileSmall(m(), { catchAll: true });
  const rows = ['OMGCrawler 1.0', 'x DeepCrawl/1', 'AdsTxtCrawler', 'CragCrawler (+http://example.com/A Patent', 'A Patent Crawler/2',
    'Crawl4AI', 'crawl', 'Mozilla/5.0 (compatible) Crawlspace', 'Craw Crawlspac', 'Craw rawl'];
  assert.deepEqual(rows.map(scanned.name), rows.map(perLength.name));
  check(scanned.name, [['OMGCrawler 1.0', 'A'], ['x DeepCrawl/1', 'C'], ['A Patent Crawler/2', 'G'], ['Craw Crawlspac', 'A'], ['Craw rawl', 'unknown']]);
  // Only the generic word there: a few scans, not one for each of the six longer lengths.
  const text = 'Mozilla/5.0 (compatible; SomeCrawler/1.0; +http://example.com/about)';
  assert.ok(scanned.windows(text) <= 4 * text.length, `${scanned.windows(text)} windows for ${text.length} bytes`);
  assert.ok(perLength.windows(text) >= 6 * (text.length - 16), `${perLength.windows(text)} windows by length`);
});

test('equal nodes are written once, with the same walk; nodes no walk reaches are left out', () => {
  // Three "Mobile" checks, two of them alike (the same profile found, the same miss).
  const m = () => {
    const mobile = (p) => matcher([{ entries: [['Mobile', p]] }], P.C);
    return matcher([{ entries: [['Alpha', mobile(P.B)], ['Gamma', mobile(P.D)]] }, { entries: [['Beta', mobile(P.B)]] }], P.A);
  };
  const plain = compileSmall(m());
  const shared = compileSmall(m(), { share: true });
  assert.equal(shared.nodes.length, plain.nodes.length - 1);
  const rows = ['Alpha Mobile', 'Mobile Beta', 'Gamma Mobile', 'Beta', 'Alpha', 'Mobile', 'Gamma Alpha Mobile'];
  assert.deepEqual(rows.map(shared.name), rows.map(plain.name));
  check(shared.name, [['Alpha Mobile', 'B'], ['Mobile Beta', 'B'], ['Gamma Mobile', 'D'], ['Beta', 'C'], ['Mobile', 'none']]);
  // A reference to a repeat is rewritten to the first of its kind; a node nothing refers to
  // is dropped.
  const nodes = [
    { label: 'x.0', window: 2, first: 0, last: 9, shape: 'single', hashes: [{ code: 7, next: 1 }], noMatch: 2 },
    { label: 'x.1', window: 2, first: 0, last: 9, shape: 'single', hashes: [{ code: 7, next: 1 }], noMatch: 2 },
    { label: 'x.2', window: 3, first: 0, last: 9, shape: 'table', tableSize: 5, hashes: [{ code: 1, next: 'x.0' }, { code: 2, next: 'x.1' }], noMatch: 'x.1' },
    { label: 'x.3', window: 2, first: 0, last: 9, shape: 'single', hashes: [{ code: 7, next: 3 }], noMatch: 2 },
  ];
  const out = shareEqualNodes(nodes, ['x.2', 4]);
  assert.deepEqual(out.nodes.map((n) => n.label), ['x.0', 'x.2']);
  assert.deepEqual(out.roots, ['x.2', 4]);
  assert.deepEqual([out.nodes[1].noMatch, ...out.nodes[1].hashes.map((h) => h.next)], ['x.0', 'x.0', 'x.0']);
});

test('a nested matcher looks in the whole evidence again; a continuation goes on with the next tier', () => {
  const top = matcher([], P.H);
  // "Chr" stands for two tokens; when neither is there the walk goes on after tier 0.
  const sub = matcher([{ entries: [['Chrome/', P.A], ['Chromium/', P.B]] }], continueAfter(top, 0));
  const last = matcher([{ entries: [['Mobile', P.D]] }], continueAfter(top, 1));
  top.tiers = [{ entries: [['Chr', sub]] }, { entries: [['Safari', P.C], ['Gecko', last]] }];
  const { name } = compileSmall(top);
  check(name, [
    ['Safari Chrome/1', 'A'],
    ['Chromium/1', 'B'],
    ['Chromebook Safari', 'C'],
    // The nested matcher is looked for in the whole text, before and after the anchor.
    ['Mobile Gecko', 'D'],
    // A continuation after the last tier leads to the miss outcome (after a matched node).
    ['Gecko', 'H'],
    ['Chromebook', 'H'],
  ]);
  assert.throws(() => createGraphBuilder('u').compile(matcher([{ entries: [['x', continueAfter(matcher([], 1), 0)]] }], 1)),
    /not yet compiled/);
});

test('the catch-all gives every non-empty text the miss profile through a matched node', () => {
  const { name } = compileSmall(matcher([{ entries: [['Known', P.A]] }]), { catchAll: true });
  check(name, [['a Known', 'A'], ['anything else', 'unknown'], ['\u00e9t\u00e9', 'unknown'], ['\x01', 'unknown'], ['', 'none']]);
});

test('texts the graph cannot hold are warned about and left out', () => {
  const { name, warnings } = compileSmall(matcher([{ entries: [['same', P.A], ['same', P.B], ['x'.repeat(129), P.C], ['ok', P.D]] }], P.H));
  assert.equal(warnings.length, 2, warnings.join('; '));
  assert.match(warnings.join('\n'), /"same" names two outcomes/);
  assert.match(warnings.join('\n'), /window of 129 bytes left out/);
  check(name, [['same', 'A'], ['x'.repeat(129), 'none'], ['ok', 'D']]);
});

// The default build, once in this process; the same compile in a child process, started
// first so that the two run side by side.
const sha = (text) => crypto.createHash('sha256').update(text).digest('hex');
const childModel = new Promise((resolve, reject) => {
  const script = "const { compileModel } = require('./tools/compiler/compile');"
    + "const { dataset } = require('./tools/compiler/default-dataset');"
    + "const { model } = compileModel(dataset);"
    + "process.stdout.write(require('node:crypto').createHash('sha256').update(JSON.stringify(model)).digest('hex'));";
  const child = spawn(process.execPath, ['-e', script], { cwd: require('node:path').join(__dirname, '..', '..'), stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.on('error', reject);
  child.on('close', (code) => (code === 0 ? resolve(out) : reject(new Error(`the child compile exited with ${code}`))));
});
const built = buildDefaultImage();

test('the default build is deterministic: another process compiles the same model', async () => {
  assert.equal(await childModel, sha(JSON.stringify(built.model)));
  assert.deepEqual(built.warnings, []);
});

test('the default file: its components, the headers they read in order, its properties and node shapes', () => {
  const parsed = readDataFile(built.image);
  assert.deepEqual(parsed.problems, []);
  const headers = Object.fromEntries(parsed.components.map((c) => [c.name, c.pairs.map((p) => p.header)]));
  assert.deepEqual(headers, {
    HardwarePlatform: ['sec-ch-ua-form-factors\x1fsec-ch-ua-model\x1fsec-ch-ua-mobile', 'sec-ch-ua-model\x1fsec-ch-ua-mobile', 'User-Agent'],
    Platform: ['sec-ch-ua-platform\x1fsec-ch-ua-platform-version', 'User-Agent'],
    Browser: ['sec-ch-ua-full-version-list', 'sec-ch-ua', 'User-Agent'],
  });
  assert.deepEqual(parsed.properties.map((p) => p.name).sort(), dataset.properties.map((p) => p.name).sort());
  for (const p of parsed.properties) assert.ok(p.description && p.category, `${p.name} has a description and a category`);
  // Each component's default profile is its Unknown profile, the first of its ids.
  for (const [i, c] of parsed.components.entries()) {
    const d = parsed.profiles.find((p) => p.offset === c.defaultProfileOffset);
    assert.equal(d && d.profileId, dataset.components[i].base, c.name);
  }
  // The compiler writes single-hash and hash-table nodes; the one sorted-list record is the
  // writer's empty padding node at offset 0.
  const shapes = new Map();
  for (const n of parsed.nodes) shapes.set(n.shape, (shapes.get(n.shape) || 0) + 1);
  assert.ok(shapes.get('single') > 0 && shapes.get('table') > 0, JSON.stringify([...shapes]));
  assert.deepEqual(parsed.nodes.filter((n) => n.shape === 'list').map((n) => [n.offset, n.hashCount]), [[0, 0]]);
});
