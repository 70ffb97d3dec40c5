'use strict';
// Client-hint headers in the shape Chromium-based browsers send them, synthesised from a
// request's labels: the brand list with full versions (with a "Not A Brand" entry that
// changes with the major version, as the browsers' own grease does), the platform and its
// version, the model and the mobile flag. Only Blink browsers outside iOS send hints.

const BRANDS = {
  Chrome: 'Google Chrome', 'Chrome Mobile': 'Google Chrome', Edge: 'Microsoft Edge', Opera: 'Opera',
  'Opera GX': 'Opera GX', 'Samsung Internet': 'Samsung Internet', Yandex: 'YaBrowser',
  'Chrome WebView': 'Android WebView', Vivaldi: 'Vivaldi', Brave: 'Brave', Whale: 'Whale',
};
const PLATFORMS = {
  Windows: 'Windows', 'Mac OS': 'macOS', macOS: 'macOS', Android: 'Android', Linux: 'Linux',
  'Chromium OS': 'Chrome OS', 'Chrome OS': 'Chrome OS', Ubuntu: 'Linux', Fedora: 'Linux',
};
const GREASE = [['Not_A Brand', '8.0.0.0'], ['Not A(Brand', '99.0.0.0'], ['Not)A;Brand', '24.0.0.0']];

const q = (s) => `"${s}"`;

// "10.15.7" stays, "14" gives "14.0.0", Windows 10 gives "10.0.0".
function threePart(v) {
  if (!v || v === 'Unknown') return '';
  const parts = String(v).split(/[._]/).filter(Boolean).slice(0, 3);
  while (parts.length < 3) parts.push('0');
  return parts.join('.');
}

function fullVersion(v) {
  const parts = String(v || '0').split('.');
  while (parts.length < 4) parts.push('0');
  return parts.slice(0, 4).join('.');
}

// Returns the hint headers for a parsed User-Agent (ua-parser-js result) and its labels,
// or null when the browser would send none.
function synthesiseClientHints(parsed, labels, userAgent) {
  if (parsed.engine.name !== 'Blink') return null;
  const platform = PLATFORMS[parsed.os.name];
  if (!platform) return null;
  const major = parseInt(parsed.browser.major || parsed.engine.version || '0', 10) || 0;
  const brand = BRANDS[parsed.browser.name] || parsed.browser.name || 'Chromium';
  const chromium = fullVersion(parsed.engine.version || parsed.browser.version);
  const list = [GREASE[major % 3], ['Chromium', chromium]];
  if (brand !== 'Chromium') list.push([brand, fullVersion(parsed.browser.version)]);
  // The browsers shuffle the order with the version; a fixed rotation keeps it repeatable.
  const rot = major % list.length;
  const ordered = list.slice(rot).concat(list.slice(0, rot));
  const model = platform === 'Android' && parsed.device.model && parsed.device.model !== 'K' ? parsed.device.model : '';
  return {
    'sec-ch-ua': ordered.map(([b, v]) => `${q(b)};v=${q(v.split('.')[0])}`).join(', '),
    'sec-ch-ua-full-version-list': ordered.map(([b, v]) => `${q(b)};v=${q(v)}`).join(', '),
    'sec-ch-ua-platform': q(platform),
    'sec-ch-ua-platform-version': q(platform === 'Windows' ? threePart(labels.platform.PlatformVersion === '10' ? '10' : '0.1') : threePart(labels.platform.PlatformVersion)),
    'sec-ch-ua-model': q(model),
    'sec-ch-ua-mobile': / Mobile/.test(userAgent) ? '?1' : '?0',
  };
}

module.exports = { synthesiseClientHints, threePart };
