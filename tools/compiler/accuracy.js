'use strict';
// Held-out accuracy of a data file: detects each held-out request (through a detector:
// the engine, or the test oracle) and compares the detected value of each property with
// the request's label. Reports shares per property and, for the worst properties, the
// most frequent confusions.

const MAIN_PROPERTIES = [
  ['DeviceType', 'HardwarePlatform'], ['IsMobile', 'HardwarePlatform'], ['HardwareVendor', 'HardwarePlatform'],
  ['HardwareModel', 'HardwarePlatform'], ['ScreenPixelsWidth', 'HardwarePlatform'], ['ScreenPixelsHeight', 'HardwarePlatform'],
  ['PlatformName', 'Platform'], ['PlatformVersion', 'Platform'], ['PlatformVendor', 'Platform'],
  ['BrowserName', 'Browser'], ['BrowserVersion', 'Browser'], ['BrowserVendor', 'Browser'],
  ['IsCrawler', 'Crawler'], ['CrawlerName', 'Crawler'],
];

const major = (v) => (v === null || v === undefined ? v : String(v).split('.')[0]);

// The evidence of an example: every header it carries, or the User-Agent alone.
function evidenceOf(example, { hints = true } = {}) {
  const ev = {};
  for (const [k, v] of Object.entries(example.headers)) if (hints || k === 'User-Agent') ev[`header.${k}`] = v;
  return ev;
}

// detect(evidence) -> {value(name)}. Returns {rows: [{name, share, correct, total}],
// confusions: {name: [[label, detected, count]]}, total}.
function measure(detect, examples, { hints = true, worst = 3 } = {}) {
  const checks = [
    ...MAIN_PROPERTIES.map(([name, comp]) => ({ name, get: (e) => e.labels[comp][name], prop: name, norm: (x) => x })),
    { name: 'BrowserVersion (major)', prop: 'BrowserVersion', get: (e) => major(e.labels.Browser.BrowserVersion), norm: major },
    { name: 'IsCrawler (crawlers)', prop: 'IsCrawler', get: (e) => e.labels.Crawler.IsCrawler, norm: (x) => x, only: (e) => e.kind === 'crawler' },
    { name: 'IsCrawler (browsers)', prop: 'IsCrawler', get: (e) => e.labels.Crawler.IsCrawler, norm: (x) => x, only: (e) => e.kind === 'browser' },
  ];
  const stats = checks.map(() => ({ correct: 0, total: 0, confusions: new Map() }));
  for (const e of examples) {
    const r = detect(evidenceOf(e, { hints }));
    checks.forEach((c, i) => {
      if (c.only && !c.only(e)) return;
      const want = c.get(e);
      const got = c.norm(r.value(c.prop));
      const s = stats[i];
      s.total++;
      if (got === want) s.correct++;
      else {
        const k = `${want}\u0000${got === null ? '(no value)' : got}`;
        s.confusions.set(k, (s.confusions.get(k) || 0) + 1);
      }
    });
  }
  const rows = checks.map((c, i) => ({ name: c.name, correct: stats[i].correct, total: stats[i].total, share: stats[i].total ? stats[i].correct / stats[i].total : 1 }));
  const order = rows.map((r, i) => [r, i]).filter(([r]) => r.total).sort((a, b) => a[0].share - b[0].share).slice(0, worst);
  const confusions = {};
  for (const [r, i] of order) {
    confusions[r.name] = [...stats[i].confusions].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)).slice(0, 5)
      .map(([k, n]) => [...k.split('\u0000'), n]);
  }
  return { rows, confusions, total: examples.length };
}

const TARGETS = {
  BrowserName: 0.98, 'BrowserVersion (major)': 0.95, PlatformName: 0.98, PlatformVersion: 0.90, DeviceType: 0.97,
  'IsCrawler (crawlers)': 0.99, 'IsCrawler (browsers)': 0.995,
};

function formatReport(report, { title = 'Held-out accuracy' } = {}) {
  const lines = [`${title}: ${report.total} held-out requests`, ''];
  const w = Math.max(...report.rows.map((r) => r.name.length));
  for (const r of report.rows) {
    const t = TARGETS[r.name];
    const mark = t === undefined ? '' : r.share >= t ? `  target ${(t * 100).toFixed(1)}% reached` : `  target ${(t * 100).toFixed(1)}% NOT reached`;
    lines.push(`${r.name.padEnd(w)}  ${(r.share * 100).toFixed(2).padStart(6)}%  (${r.correct}/${r.total})${mark}`);
  }
  lines.push('', 'Worst properties, most frequent confusions (label -> detected: count):');
  for (const [name, list] of Object.entries(report.confusions)) {
    lines.push(`  ${name}:`);
    for (const [want, got, n] of list) lines.push(`    ${want} -> ${got}: ${n}`);
  }
  return lines.join('\n');
}

module.exports = { measure, formatReport, evidenceOf, MAIN_PROPERTIES, TARGETS };
