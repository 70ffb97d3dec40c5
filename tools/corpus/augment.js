'use strict';
// Variants of labelled requests with other version numbers, so the compiler learns that
// "Chrome/131" means version 131 even where the corpus has no request of that version,
// and likewise for platform versions ("Android 13", "iPhone OS 17_4"). For each browser
// the majors from its lowest to its highest on each platform in the examples each get one variant, made
// from the browser's examples in turn; the same for Android and iOS versions. Variants
// are labelled by the same labeller as the corpus and keep their template's device
// category and screen. Only the examples given are used, so a held-out share stays
// unseen.

const { labelUserAgent } = require('./labels');
const { synthesiseClientHints } = require('./client-hints');

const cmp = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

function makeExample(template, userAgent) {
  const hw = template.labels.HardwarePlatform;
  const category = { SmartPhone: 'mobile', Tablet: 'tablet', Desktop: 'desktop' }[hw.DeviceType] || null;
  const l = labelUserAgent(userAgent, { category });
  const headers = { 'User-Agent': userAgent };
  const hints = synthesiseClientHints(l.parsed, l, userAgent);
  if (hints) Object.assign(headers, hints);
  return {
    kind: 'browser', userAgent, headers, weight: 0, synthetic: true,
    labels: {
      HardwarePlatform: { ...l.hardware, ScreenPixelsWidth: hw.ScreenPixelsWidth, ScreenPixelsHeight: hw.ScreenPixelsHeight },
      Platform: l.platform, Browser: l.browser, Crawler: template.labels.Crawler,
    },
  };
}

// Groups examples by key(e) -> {templates, lo, hi}, where ver(e) gives the number that
// varies; then calls make(template, n) for every n in [lo, hi] the group lacks.
function vary(examples, key, ver, make, { maxSpan = 120 } = {}) {
  const groups = new Map();
  for (const e of examples) {
    const k = key(e); const v = ver(e);
    if (k === null || !Number.isInteger(v)) continue;
    if (!groups.has(k)) groups.set(k, { templates: [], seen: new Set() });
    const g = groups.get(k);
    g.templates.push(e); g.seen.add(v);
  }
  const out = [];
  for (const k of [...groups.keys()].sort(cmp)) {
    const g = groups.get(k);
    const vs = [...g.seen];
    const lo = Math.min(...vs); const hi = Math.max(...vs);
    if (hi - lo > maxSpan) continue;
    g.templates.sort((a, b) => cmp(a.userAgent, b.userAgent));
    let t = 0;
    for (let n = lo; n <= hi; n++) {
      if (g.seen.has(n)) continue;
      // Try templates in turn until one carries the version where it can be replaced.
      for (let tries = 0; tries < g.templates.length; tries++) {
        const ex = make(g.templates[(t++) % g.templates.length], n);
        if (ex) { out.push(ex); break; }
      }
    }
  }
  return out;
}

function augment(examples) {
  const browsers = examples.filter((e) => e.kind === 'browser');
  const majorOf = (v) => parseInt(String(v).split('.')[0], 10);
  const out = [];
  out.push(...vary(browsers, (e) => (e.labels.Browser.BrowserName === 'Unknown' ? null : `${e.labels.Browser.BrowserName}|${e.labels.Platform.PlatformName}`),
    (e) => majorOf(e.labels.Browser.BrowserVersion), (e, n) => {
      const old = majorOf(e.labels.Browser.BrowserVersion);
      const re = new RegExp(`([/ ])${old}(\\.\\d)`);
      if (!re.test(e.userAgent)) return null;
      const ua = e.userAgent.replace(re, `$1${n}$2`);
      const ex = makeExample(e, ua);
      return majorOf(ex.labels.Browser.BrowserVersion) === n && ex.labels.Browser.BrowserName === e.labels.Browser.BrowserName ? ex : null;
    }));
  out.push(...vary(browsers, (e) => (e.labels.Platform.PlatformName === 'Android' ? 'Android' : null),
    (e) => majorOf(e.labels.Platform.PlatformVersion), (e, n) => {
      if (!/Android \d+[;)]/.test(e.userAgent)) return null;
      const ex = makeExample(e, e.userAgent.replace(/Android \d+([;)])/, `Android ${n}$1`));
      return ex.labels.Platform.PlatformVersion === String(n) ? ex : null;
    }));
  // iOS: every minor of the majors seen, "OS 17_4 like Mac OS X".
  out.push(...vary(browsers, (e) => (e.labels.Platform.PlatformName === 'iOS' ? `iOS ${majorOf(e.labels.Platform.PlatformVersion)}` : null),
    (e) => parseInt(String(e.labels.Platform.PlatformVersion).split('.')[1] || '0', 10), (e, n) => {
      const m = / OS (\d+)_\d+(?:_\d+)? like/.exec(e.userAgent);
      if (!m) return null;
      return makeExample(e, e.userAgent.replace(/ OS (\d+)_\d+(?:_\d+)? like/, ` OS $1_${n} like`));
    }));
  const known = new Set(examples.map((e) => e.userAgent));
  const seen = new Set();
  return out.filter((e) => !known.has(e.userAgent) && !seen.has(e.userAgent) && seen.add(e.userAgent));
}

module.exports = { augment };
