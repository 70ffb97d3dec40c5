'use strict';
// The labelled corpus: one example per distinct User-Agent of the open data sets, with
// its evidence (the User-Agent and, for Chromium-based browsers, synthesised client
// hints), its labels per component and its traffic weight. The fixed split puts a request
// in the held-out share by a hash of its User-Agent, so it does not move when the corpus
// grows or is read in another order.
//
// The compiler reads none of it: the corpus checks a compiled file (the accuracy report's
// held-out part, the batch tool's test).

const { readBrowserEntries, readCrawlerEntries } = require('./sources');
const { labelUserAgent, UNKNOWN } = require('./labels');
const { synthesiseClientHints } = require('./client-hints');

function fnv1a(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) { h ^= text.charCodeAt(i); h = Math.imul(h, 0x01000193) >>> 0; }
  return h;
}

// True when the example belongs to the held-out share (percent out of 100).
function isHeldOut(example, percent = 20) { return fnv1a(`split:${example.userAgent}`) % 100 < percent; }

function weightedMode(pairs) {
  const m = new Map();
  for (const [k, w] of pairs) m.set(k, (m.get(k) || 0) + w);
  let best = null; let bw = -1;
  for (const [k, w] of [...m.entries()].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0))) if (w > bw) { best = k; bw = w; }
  return best;
}

// Returns the examples, in a stable order (browsers then crawlers, each by User-Agent).
function loadCorpus() {
  const crawlers = readCrawlerEntries();
  const crawlerUAs = new Map(crawlers.map((c) => [c.userAgent, c]));
  const groups = new Map();
  for (const e of readBrowserEntries()) {
    if (!e.userAgent || crawlerUAs.has(e.userAgent)) continue;
    let g = groups.get(e.userAgent);
    if (!g) { g = { weight: 0, categories: [], screens: [] }; groups.set(e.userAgent, g); }
    const w = e.weight || 1e-6;
    g.weight += w;
    g.categories.push([e.deviceCategory, w]);
    if (e.screenWidth && e.screenHeight) g.screens.push([`${e.screenWidth}x${e.screenHeight}`, w]);
  }
  const examples = [];
  for (const ua of [...groups.keys()].sort()) {
    const g = groups.get(ua);
    const l = labelUserAgent(ua, { category: weightedMode(g.categories) });
    const screen = weightedMode(g.screens) || '0x0';
    const [sw, sh] = screen.split('x');
    const headers = { 'User-Agent': ua };
    const hints = synthesiseClientHints(l.parsed, l, ua);
    if (hints) Object.assign(headers, hints);
    examples.push({
      kind: 'browser', userAgent: ua, headers, weight: g.weight,
      labels: {
        HardwarePlatform: { ...l.hardware, ScreenPixelsWidth: sw, ScreenPixelsHeight: sh },
        Platform: l.platform,
        Browser: l.browser,
        Crawler: { IsCrawler: 'False', CrawlerName: UNKNOWN },
      },
    });
  }
  for (const c of [...crawlers].sort((a, b) => (a.userAgent < b.userAgent ? -1 : a.userAgent > b.userAgent ? 1 : 0))) {
    if (examples.length && examples[examples.length - 1].userAgent === c.userAgent) continue;
    const l = labelUserAgent(c.userAgent, { crawler: c.name });
    examples.push({
      kind: 'crawler', userAgent: c.userAgent, headers: { 'User-Agent': c.userAgent }, weight: 0,
      labels: {
        HardwarePlatform: { ...l.hardware, ScreenPixelsWidth: '0', ScreenPixelsHeight: '0' },
        Platform: l.platform,
        Browser: l.browser,
        Crawler: { IsCrawler: 'True', CrawlerName: c.name },
      },
    });
  }
  return examples;
}

// Splits examples into {train, test} by the fixed rule.
function splitCorpus(examples, percent = 20) {
  const train = []; const test = [];
  for (const e of examples) (isHeldOut(e, percent) ? test : train).push(e);
  return { train, test };
}

module.exports = { loadCorpus, splitCorpus, isHeldOut, fnv1a };
