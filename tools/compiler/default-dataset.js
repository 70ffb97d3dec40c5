'use strict';
// The description of the default data set: its components, the headers each reads and
// how its graphs for them are learned, the label fields that make a profile, and every
// property with its type, metadata and the rule that gives its value in a profile.
//
// A profile is one distinct label of a component (the fields of `key`); the other label
// fields (screen sizes) take the most common value among the profile's requests.

const UNKNOWN = 'Unknown';
const CHROMIUM_BRANDS = new Set(['Chrome', 'Chrome Mobile', 'Chrome WebView', 'Chromium', 'Edge', 'Opera', 'Opera GX',
  'Samsung Internet', 'Yandex', 'Vivaldi', 'Brave', 'Whale']);
const HINT_PLATFORMS = new Set(['Windows', 'Mac OS', 'macOS', 'Android', 'Linux', 'Chromium OS', 'Chrome OS', 'Ubuntu', 'Fedora']);

// Learner settings (tools/compiler/tree.js): narrow scan ranges where they cost little
// accuracy; browser versions sit at positions that vary more and keep wider ranges.
const FAST = { slack: 2, spreadCost: 0.1 };
const CAREFUL = { slack: 4, spreadCost: 0.01, primaryWeight: 6 };
// Client-hint texts are short and browsers order their brands differently: wide ranges.
const HINTS = { slack: 32 };

const BROWSERS_THRICE = (e) => (e.kind === 'browser' ? 3 : 1);

const screenSnippet = (what, field) => `if (window.screen) { document.cookie = "QVX_${what}=" + screen.${field}; }`;
const GHEV_SNIPPET = 'if (navigator.userAgentData && navigator.userAgentData.getHighEntropyValues) { '
  + 'navigator.userAgentData.getHighEntropyValues(["architecture","bitness","brands","fullVersionList","mobile","model","platform","platformVersion"])'
  + '.then(function (v) { document.cookie = "QVX_gethighentropyvalues=" + btoa(JSON.stringify(v)); }); }';

// Profile ids of the same vendor and device type told apart by the screen, for the page
// to choose from (the engine wraps the value into the snippet that writes QVX_ProfileIds).
function hardwareProfileSnippet(profile, all) {
  const siblings = all.filter((p) => p.id !== profile.id && p.fields.HardwareVendor === profile.fields.HardwareVendor
    && p.fields.DeviceType === profile.fields.DeviceType && p.fields.HardwareVendor !== UNKNOWN);
  const lines = [profile, ...siblings]
    .filter((p) => p.fields.ScreenPixelsWidth !== '0')
    .map((p) => `if (screen.width === ${p.fields.ScreenPixelsWidth} && screen.height === ${p.fields.ScreenPixelsHeight}) { profileIds.push(${p.id}); }`);
  return lines.length ? `if (window.screen) { ${lines.join(' else ')} }` : '';
}

const dataset = {
  name: 'Quorvex Default Device Data',
  components: [
    {
      name: 'HardwarePlatform', id: 1, key: ['DeviceType', 'HardwareVendor', 'HardwareModel'], primary: 'DeviceType',
      extra: ['ScreenPixelsWidth', 'ScreenPixelsHeight'], tree: FAST, repeat: BROWSERS_THRICE,
      unknown: { DeviceType: UNKNOWN, HardwareVendor: UNKNOWN, HardwareModel: UNKNOWN, IsMobile: 'False', ScreenPixelsWidth: '0', ScreenPixelsHeight: '0' },
      headers: [
        { name: ['sec-ch-ua-model', 'sec-ch-ua-mobile'], learn: 'exact' },
        { name: 'User-Agent', learn: 'tree', fallback: true },
      ],
    },
    {
      name: 'Platform', id: 2, key: ['PlatformName', 'PlatformVersion'], primary: 'PlatformName', extra: ['PlatformVendor'], tree: FAST,
      unknown: { PlatformName: UNKNOWN, PlatformVersion: UNKNOWN, PlatformVendor: UNKNOWN },
      headers: [
        { name: ['sec-ch-ua-platform', 'sec-ch-ua-platform-version'], learn: 'tree', fallback: false, tree: HINTS },
        { name: 'User-Agent', learn: 'tree', fallback: true },
      ],
    },
    {
      name: 'Browser', id: 3, key: ['BrowserName', 'BrowserVersion'], primary: 'BrowserName', extra: ['BrowserVendor'], tree: CAREFUL,
      unknown: { BrowserName: UNKNOWN, BrowserVersion: UNKNOWN, BrowserVendor: UNKNOWN },
      headers: [
        { name: 'sec-ch-ua-full-version-list', learn: 'tree', fallback: false, tree: HINTS },
        { name: 'User-Agent', learn: 'tree', fallback: true },
      ],
    },
    {
      name: 'Crawler', id: 4, key: ['IsCrawler', 'CrawlerName'], primary: 'IsCrawler', tree: FAST, repeat: BROWSERS_THRICE,
      unknown: { IsCrawler: 'False', CrawlerName: UNKNOWN },
      headers: [{ name: 'User-Agent', learn: 'tree', fallback: true }],
    },
  ],
  // value(profile, profilesOfComponent) gives the property's value (a text, or a list
  // of texts for list properties) in a profile.
  properties: [
    { name: 'IsMobile', component: 'HardwarePlatform', valueType: 'boolean', category: 'Device', description: 'Whether the device is a mobile device: a smartphone or a tablet.', value: (p) => (p.fields.DeviceType === 'SmartPhone' || p.fields.DeviceType === 'Tablet' ? 'True' : 'False') },
    { name: 'DeviceType', component: 'HardwarePlatform', valueType: 'string', category: 'Device', description: 'The kind of device: Desktop, SmartPhone, Tablet, Console, SmartTV, Crawler or Unknown.', value: (p) => p.fields.DeviceType },
    { name: 'HardwareVendor', component: 'HardwarePlatform', valueType: 'string', category: 'Device', description: 'The company that makes the device.', value: (p) => p.fields.HardwareVendor },
    { name: 'HardwareModel', component: 'HardwarePlatform', valueType: 'string', category: 'Device', description: 'The model name or number the device reports.', value: (p) => p.fields.HardwareModel },
    { name: 'HardwareName', component: 'HardwarePlatform', valueType: 'string', isList: true, category: 'Device', description: 'The names the device is sold under.', value: (p) => hardwareNames(p.fields) },
    { name: 'ScreenPixelsWidth', component: 'HardwarePlatform', valueType: 'integer', storage: 'text', category: 'Screen', description: 'The width of the screen in CSS pixels, as most devices of the profile report it.', value: (p) => p.fields.ScreenPixelsWidth },
    { name: 'ScreenPixelsWidthJavaScript', component: 'HardwarePlatform', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that reads the screen width and stores it in the cookie QVX_ScreenPixelsWidth, which overrides ScreenPixelsWidth on the next request.', value: () => screenSnippet('ScreenPixelsWidth', 'width') },
    { name: 'ScreenPixelsHeight', component: 'HardwarePlatform', valueType: 'integer', storage: 'text', category: 'Screen', description: 'The height of the screen in CSS pixels, as most devices of the profile report it.', value: (p) => p.fields.ScreenPixelsHeight },
    { name: 'ScreenPixelsHeightJavaScript', component: 'HardwarePlatform', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that reads the screen height and stores it in the cookie QVX_ScreenPixelsHeight, which overrides ScreenPixelsHeight on the next request.', value: () => screenSnippet('ScreenPixelsHeight', 'height') },
    { name: 'JavaScriptHardwareProfile', component: 'HardwarePlatform', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that picks, from the screen, the hardware profiles the device may be and adds their ids to profileIds; the engine stores them in the cookie QVX_ProfileIds.', value: (p, all) => hardwareProfileSnippet(p, all) },
    { name: 'SetHeaderHardwareAccept-CH', component: 'HardwarePlatform', valueType: 'string', category: 'Client Hints', description: 'The client-hint headers to ask for in Accept-CH to detect the hardware better.', value: (p) => (p.fields.HardwareVendor === 'Apple' || p.fields.DeviceType === 'Crawler' ? UNKNOWN : 'sec-ch-ua-model,sec-ch-ua-mobile') },
    { name: 'PlatformName', component: 'Platform', valueType: 'string', category: 'Platform', description: 'The name of the operating system.', value: (p) => p.fields.PlatformName },
    { name: 'PlatformVersion', component: 'Platform', valueType: 'string', category: 'Platform', description: 'The version of the operating system.', value: (p) => p.fields.PlatformVersion },
    { name: 'PlatformVendor', component: 'Platform', valueType: 'string', category: 'Platform', description: 'The company that makes the operating system.', value: (p) => p.fields.PlatformVendor },
    { name: 'SetHeaderPlatformAccept-CH', component: 'Platform', valueType: 'string', category: 'Client Hints', description: 'The client-hint headers to ask for in Accept-CH to detect the platform better.', value: (p) => (HINT_PLATFORMS.has(p.fields.PlatformName) ? 'sec-ch-ua-platform,sec-ch-ua-platform-version' : UNKNOWN) },
    { name: 'BrowserName', component: 'Browser', valueType: 'string', category: 'Browser', description: 'The name of the browser.', value: (p) => p.fields.BrowserName },
    { name: 'BrowserVersion', component: 'Browser', valueType: 'string', category: 'Browser', description: 'The major and minor version of the browser.', value: (p) => p.fields.BrowserVersion },
    { name: 'BrowserVendor', component: 'Browser', valueType: 'string', category: 'Browser', description: 'The company that makes the browser.', value: (p) => p.fields.BrowserVendor },
    { name: 'JavascriptGetHighEntropyValues', component: 'Browser', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that asks a Chromium-based browser for its high-entropy client hints and stores the base64 of their JSON in the cookie QVX_gethighentropyvalues.', value: (p) => (CHROMIUM_BRANDS.has(p.fields.BrowserName) ? GHEV_SNIPPET : '') },
    { name: 'SetHeaderBrowserAccept-CH', component: 'Browser', valueType: 'string', category: 'Client Hints', description: 'The client-hint headers to ask for in Accept-CH to detect the browser better.', value: (p) => (CHROMIUM_BRANDS.has(p.fields.BrowserName) ? 'sec-ch-ua-full-version-list' : UNKNOWN) },
    { name: 'IsCrawler', component: 'Crawler', valueType: 'boolean', category: 'Crawler', description: 'Whether the request comes from a crawler, a bot or an automated client rather than a person using a browser.', value: (p) => p.fields.IsCrawler },
    { name: 'CrawlerName', component: 'Crawler', valueType: 'string', category: 'Crawler', description: 'The name of the crawler, or Unknown for a browser.', value: (p) => p.fields.CrawlerName },
  ],
};

function hardwareNames(f) {
  if (f.HardwareModel === UNKNOWN) return [UNKNOWN];
  if (f.HardwareVendor === UNKNOWN || f.HardwareModel.startsWith(f.HardwareVendor)) return [f.HardwareModel];
  return [`${f.HardwareVendor} ${f.HardwareModel}`, f.HardwareModel];
}

module.exports = { dataset };
