'use strict';
// The four parts of the accuracy report. Each returns a plain result:
//   {id, title, rows: [{metric, rowSet, total, ours: {correct}, peer: {correct} | null,
//    target?: {atLeastPeer} | {atLeast: share} | {atMost: share}}],
//    notes: [text], misses?: [...], skipped?: reason}
// so that the text, Markdown and JSON forms are all printed from the same figures.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const names = require('./names');
const { readCases, validationAvailable, DEFAULT_DIR } = require('./validation');

const metric = (name, rowSet) => ({ metric: name, rowSet, total: 0, ours: { correct: 0 }, peer: { correct: 0 } });
const score = (m, ok, peerOk) => {
  m.total++;
  if (ok) m.ours.correct++;
  if (m.peer && peerOk) m.peer.correct++;
};

// A family label (test_ua or test_device) that names a crawler, read from the label text.
const CRAWLER_FAMILY = /bot|crawl|spider|slurp|scanner|indexer/i;

// (a) The validation requests (User-Agent only: the set has no other header).
function validation(ours, peer, { dir = DEFAULT_DIR } = {}) {
  const out = { id: 'a', title: 'Validation requests (uap-core test cases)', rows: [], notes: [] };
  if (!validationAvailable(dir)) return { ...out, skipped: `the validation files are not in ${dir}` };
  const uaRows = readCases('test_ua.yaml', dir);
  const osRows = readCases('test_os.yaml', dir);
  const devRows = readCases('test_device.yaml', dir);

  const cache = new Map();
  const both = (ua) => {
    let r = cache.get(ua);
    if (!r) { r = { ours: ours.parse(ua), peer: peer.parse(ua) }; cache.set(ua, r); }
    return r;
  };

  const bn = metric('BrowserName', 'test_ua rows whose family maps to a canonical browser');
  const bv = metric('BrowserVersion major', 'the BrowserName rows with a major in the label');
  for (const row of uaRows) {
    const want = names.browser(row.family);
    if (!want) continue;
    const { ours: o, peer: p } = both(row.user_agent_string);
    score(bn, names.browser(o.BrowserName) === want, names.browser(p.BrowserName) === want);
    if (row.major) score(bv, names.major(o.BrowserVersion) === row.major, names.major(p.BrowserVersion) === row.major);
  }

  const pn = metric('PlatformName', 'test_os rows whose family maps to a canonical platform');
  const pv = metric('PlatformVersion major', 'the PlatformName rows with a major in the label');
  for (const row of osRows) {
    const want = names.platform(row.family);
    if (!want) continue;
    const { ours: o, peer: p } = both(row.user_agent_string);
    score(pn, names.platform(o.PlatformName) === want, names.platform(p.PlatformName) === want);
    if (row.major) score(pv, names.major(o.PlatformVersion) === row.major, names.major(p.PlatformVersion) === row.major);
  }

  const confusion = deviceTypeConfusion();
  const hv = metric('HardwareVendor', 'test_device rows whose brand maps to a canonical maker (family not Spider)');
  const dt = metric('DeviceType', 'test_device rows whose family names a form (Spider = Crawler, iPhone, iPad, Mac, ...)');
  for (const row of devRows) {
    const { ours: o, peer: p } = both(row.user_agent_string);
    const wantVendor = row.family === 'Spider' ? null : names.vendor(row.brand);
    if (wantVendor) score(hv, names.vendor(o.HardwareVendor) === wantVendor, names.vendor(p.HardwareVendor) === wantVendor);
    const wantType = names.labelDeviceType(row.family);
    if (wantType) {
      score(dt, names.deviceType(o.DeviceType) === wantType, names.deviceType(p.DeviceType) === wantType);
      confusion.add(wantType, names.deviceType(o.DeviceType), names.deviceType(p.DeviceType));
    }
  }

  // Crawler verdicts, over distinct User-Agents of the three files.
  const spider = new Set(devRows.filter((r) => r.family && (r.family === 'Spider' || CRAWLER_FAMILY.test(r.family))).map((r) => r.user_agent_string));
  const uaFamily = new Map(uaRows.map((r) => [r.user_agent_string, r.family]));
  const crawlers = new Set(spider);
  for (const [ua, fam] of uaFamily) if (fam && CRAWLER_FAMILY.test(fam)) crawlers.add(ua);
  const humans = new Set();
  for (const [ua, fam] of uaFamily) if (!crawlers.has(ua) && names.browser(fam)) humans.add(ua);
  // A platform label alone says nothing of who sends the request (libraries and tools run on
  // platforms too): test_os rows make no User-Agent human.
  for (const r of devRows) {
    const ua = r.user_agent_string;
    if (crawlers.has(ua) || uaFamily.has(ua)) continue;
    if (names.vendor(r.brand) || names.labelDeviceType(r.family)) humans.add(ua);
  }
  const hc = { metric: 'human requests called crawlers', rowSet: 'distinct User-Agents labelled human (see the row definitions)', total: 0, ours: { correct: 0 }, peer: null, lowerIsBetter: true };
  const humanMisses = [];
  const byName = new Map();
  for (const ua of humans) {
    hc.total++;
    const o = both(ua).ours;
    if (o.IsCrawler === 'True') {
      hc.ours.correct++;
      humanMisses.push(ua);
      const n = o.CrawlerName || '(a generic word)';
      byName.set(n, (byName.get(n) || 0) + 1);
    }
  }
  const cr = { metric: 'crawlers recognised', rowSet: 'distinct User-Agents labelled crawler (device family Spider, or a family naming a bot)', total: 0, ours: { correct: 0 }, peer: null };
  const crawlerMisses = [];
  for (const ua of crawlers) {
    cr.total++;
    if (both(ua).ours.IsCrawler === 'True') cr.ours.correct++; else crawlerMisses.push(ua);
  }
  for (const m of [bn, bv, pn, pv, hv, dt]) m.target = { atLeastPeer: true };
  hc.target = { atMost: 0.01 };
  out.rows.push(bn, bv, pn, pv, hv, dt, hc, cr);
  out.confusion = confusion.result();
  out.misses = {
    humansCalledCrawlers: humanMisses,
    humansCalledCrawlersByName: [...byName].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)),
    crawlersMissed: crawlerMisses,
  };
  out.notes.push(`${uaRows.length} test_ua, ${osRows.length} test_os, ${devRows.length} test_device rows; ${cache.size} distinct User-Agents, detected from the User-Agent alone.`);
  return out;
}

// DeviceType per labelled class: how many rows of each label class each parser gave each
// answer (null: no answer the mapping table knows). {classes, ours: {label: {answer: n}},
// peer: {...}, totals: {label: n}}.
function deviceTypeConfusion() {
  const ours = {}; const peer = {}; const totals = {};
  const bump = (t, label, got) => {
    const k = got || 'none';
    t[label] = t[label] || {};
    t[label][k] = (t[label][k] || 0) + 1;
  };
  return {
    add(label, o, p) { totals[label] = (totals[label] || 0) + 1; bump(ours, label, o); bump(peer, label, p); },
    result() {
      const classes = [...names.DEVICE_TYPES, 'none'];
      return { classes, ours, peer, totals };
    },
  };
}

// Compares a detected version with an expected one at the expected one's precision:
// "26.6" accepts "26.6" and "26.6.1", "153" accepts "153.0.0.0"; "Unknown" wants no answer.
function versionMatches(want, got) {
  if (want === 'Unknown') return got === null;
  if (got === null) return false;
  const w = want.split('.');
  return got.split('.').slice(0, w.length).join('.') === want;
}

const TOP_FIELDS = [
  ['BrowserName', (w, g) => (w === 'Unknown' ? g === null : names.browser(g) === names.browser(w))],
  ['BrowserVersion', versionMatches],
  ['PlatformName', (w, g) => names.platform(g) === names.platform(w)],
  ['PlatformVersion', versionMatches],
  ['DeviceType', (w, g) => names.deviceType(g) === names.deviceType(w)],
  ['IsCrawler', (w, g) => (g === null ? null : g === w)],
];

// (b) The pinned top User-Agents against the hand-read expectations.
function topUserAgents(ours, peer, { expectedFile = path.join(__dirname, 'top-user-agents.expected.json') } = {}) {
  const out = { id: 'b', title: 'Top User-Agents (top-user-agents, pinned)', rows: [], notes: [], misses: [] };
  const expected = JSON.parse(fs.readFileSync(expectedFile, 'utf8'));
  const list = require('top-user-agents');
  const installed = JSON.parse(fs.readFileSync(path.join(path.dirname(require.resolve('top-user-agents')), '..', 'package.json'), 'utf8')).version;
  if (installed !== expected.version) out.notes.push(`the installed top-user-agents is ${installed}, the expectations are for ${expected.version}`);
  const listed = new Set(list);
  const stale = expected.requests.filter((e) => !listed.has(e.userAgent)).length;
  if (stale) out.notes.push(`${stale} expected User-Agents are not in the installed list`);
  const rows = TOP_FIELDS.map(([f]) => ({ metric: f, rowSet: `the ${expected.requests.length} User-Agents`, total: 0, ours: { correct: 0 }, peer: f === 'IsCrawler' ? null : { correct: 0 } }));
  expected.requests.forEach((e, i) => {
    const o = ours.parse(e.userAgent);
    const p = peer.parse(e.userAgent);
    TOP_FIELDS.forEach(([f, eq], k) => {
      const okOurs = eq(e[f], o[f]);
      score(rows[k], okOurs, eq(e[f], p[f]));
      if (!okOurs) out.misses.push({ index: i, field: f, expected: e[f], detected: o[f], userAgent: e.userAgent });
    });
  });
  for (const r of rows) r.target = { atLeast: 1 };
  out.rows = rows;
  out.notes.push('User-Agent alone. Names compare through the mapping table; a version counts when it agrees to the precision of the expected one ("26.6" accepts 26.6.1).');
  return out;
}

// (c) Crawler instances whose patterns the data file was built without.
function heldOutCrawlers({ preset = 'MaxPerformance', percent = 20, progress = () => {} } = {}) {
  const out = { id: 'c', title: `Crawlers held out by pattern (crawler-user-agents, ${percent} %)`, rows: [], notes: [] };
  let heldOutPatterns; let buildDefaultImage;
  try { ({ heldOutPatterns } = require('../knowledge/crawlers')); } catch { /* not written yet */ }
  try { ({ buildDefaultImage } = require('../compiler/build')); } catch { /* not written yet */ }
  if (typeof heldOutPatterns !== 'function') return { ...out, skipped: 'tools/knowledge/crawlers gives no heldOutPatterns yet' };
  if (typeof buildDefaultImage !== 'function') return { ...out, skipped: 'tools/compiler/build gives no buildDefaultImage yet' };
  const patterns = heldOutPatterns(percent);
  const entries = require('crawler-user-agents').filter((e) => patterns.has(e.pattern));
  progress(`building a data file without ${patterns.size} crawler patterns`);
  let image;
  try { ({ image } = buildDefaultImage({ crawlerExclude: patterns, progress })); } catch (e) {
    return { ...out, skipped: `the data file without the held-out patterns could not be built: ${e.message.split('\n')[0]}` };
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qvx-accuracy-'));
  const file = path.join(dir, 'held-out-crawlers.hash');
  try {
    fs.writeFileSync(file, image);
    const { projectParser } = require('./parsers');
    const ours = projectParser(file, { preset });
    const instances = [...new Set(entries.flatMap((e) => e.instances || []))];
    const m = { metric: 'held-out crawler instances with IsCrawler True', rowSet: `${instances.length} distinct instances of ${entries.length} held-out patterns`, total: 0, ours: { correct: 0 }, peer: null, target: { atLeast: 0.95 } };
    out.misses = [];
    for (const ua of instances) {
      const ok = ours.parse(ua).IsCrawler === 'True';
      score(m, ok, false);
      if (!ok) out.misses.push(ua);
    }
    out.rows.push(m);
    out.notes.push('ua-parser-js 1.x gives no crawler verdict.');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return out;
}

// (d) The corpus's own held-out share, detected on the given data file, per property.
function corpusHeldOut(file, { preset = 'MaxPerformance', hints = true, percent = 20, progress = () => {} } = {}) {
  const out = { id: 'd', title: `Corpus held-out share (${percent} %), ${hints ? 'all headers' : 'User-Agent only'}`, rows: [], notes: [] };
  const { loadCorpus, splitCorpus } = require('../corpus');
  const { openEngine } = require('../lib/engine');
  const { test } = splitCorpus(loadCorpus(), percent);
  progress(`${test.length} held-out corpus requests`);
  const { detect } = openEngine(file, { preset });
  const label = (e, name) => {
    for (const comp of Object.values(e.labels)) if (comp && Object.prototype.hasOwnProperty.call(comp, name)) return comp[name];
    return undefined;
  };
  // Names compare through the mapping table where it has the property, texts exactly elsewhere.
  const canon = { BrowserName: names.browser, PlatformName: names.platform, HardwareVendor: names.vendor };
  const eq = (name, want, got) => {
    const c = canon[name];
    if (c && c(want)) return c(want) === c(got);
    return want === got;
  };
  // Versions compare by major (the labels keep major.minor, the data gives each browser's
  // own precision); the label's "Desktop" model of a non-Mac desktop is no model.
  const major = (v) => names.major(v) || 'Unknown';
  const checks = [
    ...['DeviceType', 'IsMobile', 'HardwareVendor', 'PlatformName', 'BrowserName']
      .map((n) => ({ name: n, prop: n, want: (e) => label(e, n), got: (v) => v })),
    { name: 'HardwareModel', prop: 'HardwareModel', want: (e) => (label(e, 'HardwareModel') === 'Desktop' ? 'Unknown' : label(e, 'HardwareModel')), got: (v) => v },
    { name: 'PlatformVersion major', prop: 'PlatformVersion', want: (e) => major(label(e, 'PlatformVersion')), got: major },
    { name: 'BrowserVersion major', prop: 'BrowserVersion', want: (e) => major(label(e, 'BrowserVersion')), got: major },
    { name: 'IsCrawler (crawlers)', prop: 'IsCrawler', want: () => 'True', got: (v) => v, only: (e) => e.kind === 'crawler' },
    { name: 'IsCrawler (browsers)', prop: 'IsCrawler', want: () => 'False', got: (v) => v, only: (e) => e.kind === 'browser' },
  ];
  const rows = checks.map((c) => ({ metric: c.name, rowSet: c.only ? `held-out ${c.name.includes('crawlers') ? 'crawlers' : 'browsers'}` : 'held-out requests with the label', total: 0, ours: { correct: 0 }, peer: null, confusions: new Map() }));
  for (const e of test) {
    const ev = {};
    for (const [k, v] of Object.entries(e.headers)) if (hints || k.toLowerCase() === 'user-agent') ev[`header.${k}`] = v;
    const r = detect(ev);
    checks.forEach((c, i) => {
      if (c.only && !c.only(e)) return;
      const want = c.want(e);
      if (want === undefined) return;
      const got = c.got(r.value(c.prop));
      const ok = eq(c.prop, want, got);
      score(rows[i], ok, false);
      if (!ok) { const k = `${want} -> ${got}`; rows[i].confusions.set(k, (rows[i].confusions.get(k) || 0) + 1); }
    });
  }
  for (const r of rows) {
    r.confusions = [...r.confusions].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)).slice(0, 3);
  }
  out.rows = rows;
  out.notes.push('The labels are ua-parser-js 1.x answers (tools/corpus/labels.js), so ua-parser-js is not scored here.');
  out.notes.push('The compiler reads no corpus, so every request here is new to the data file; a file learned from the corpus (as the data before the tables was) has seen them.');
  return out;
}

module.exports = { validation, topUserAgents, heldOutCrawlers, corpusHeldOut, versionMatches, CRAWLER_FAMILY };
