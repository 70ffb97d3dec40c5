'use strict';
// The description of the default data set: its components, the headers each reads (in
// the order the engine tries them: client hints before the User-Agent), the graph each
// header gets, and every property with its type, metadata and the rule that gives its
// value in a profile. Profiles are made by the graph builders (tools/compiler/graphs/*)
// from the knowledge tables (tools/knowledge/*).

const UNKNOWN = 'Unknown';
const CHROMIUM_BRANDS = new Set(['Chrome', 'Chrome WebView', 'Chromium', 'Edge', 'Opera', 'Opera GX',
  'Samsung Internet', 'Yandex Browser', 'Vivaldi', 'Brave', 'Whale', 'Headless Chrome', 'Coc Coc', 'DuckDuckGo', 'Silk']);
const HINT_PLATFORMS = new Set(['Windows', 'macOS', 'Android', 'Linux', 'ChromeOS']);

const screenSnippet = (what, field) => `if (window.screen) { document.cookie = "QVX_${what}=" + screen.${field}; }`;
const GHEV_SNIPPET = 'if (navigator.userAgentData && navigator.userAgentData.getHighEntropyValues) { '
  + 'navigator.userAgentData.getHighEntropyValues(["architecture","bitness","brands","fullVersionList","mobile","model","platform","platformVersion"])'
  + '.then(function (v) { document.cookie = "QVX_gethighentropyvalues=" + btoa(JSON.stringify(v)); }); }';

const HARDWARE_UNKNOWN = {
  DeviceType: UNKNOWN, HardwareVendor: UNKNOWN, HardwareModel: UNKNOWN, HardwareName: [UNKNOWN], IsMobile: 'False',
  IsCrawler: 'False', CrawlerName: UNKNOWN, CrawlerCategory: UNKNOWN,
};

const dataset = {
  name: 'Quorvex Default Device Data',
  published: '2026-12-21',
  nextUpdate: '2027-03-21',
  components: [
    {
      name: 'HardwarePlatform', id: 1, base: 1000000,
      key: ['DeviceType', 'HardwareVendor', 'HardwareModel', 'HardwareName', 'IsCrawler', 'CrawlerName', 'CrawlerCategory'],
      unknown: HARDWARE_UNKNOWN,
      headers: [
        // In the order of tools/knowledge/devices/precedence.js.
        { name: ['sec-ch-ua-form-factors', 'sec-ch-ua-model', 'sec-ch-ua-mobile'], graph: 'formFactors' },
        { name: ['sec-ch-ua-model', 'sec-ch-ua-mobile'], graph: 'hints' },
        { name: 'User-Agent', graph: 'userAgent' },
      ],
    },
    {
      name: 'Platform', id: 2, base: 2000000, key: ['PlatformName', 'PlatformVersion', 'PlatformVendor'],
      unknown: { PlatformName: UNKNOWN, PlatformVersion: UNKNOWN, PlatformVendor: UNKNOWN },
      headers: [
        { name: ['sec-ch-ua-platform', 'sec-ch-ua-platform-version'], graph: 'hints' },
        { name: 'User-Agent', graph: 'userAgent' },
      ],
    },
    {
      name: 'Browser', id: 3, base: 3000000, key: ['BrowserName', 'BrowserVersion', 'BrowserVendor'],
      unknown: { BrowserName: UNKNOWN, BrowserVersion: UNKNOWN, BrowserVendor: UNKNOWN },
      headers: [
        { name: 'sec-ch-ua-full-version-list', graph: 'hints' },
        { name: 'sec-ch-ua', graph: 'hints' },
        { name: 'User-Agent', graph: 'userAgent' },
      ],
    },
  ],
  // value(profile fields) gives the property's value (a text, or a list for list properties).
  properties: [
    { name: 'IsMobile', component: 'HardwarePlatform', valueType: 'boolean', category: 'Device', description: 'Whether the device is a mobile device: a smartphone, a tablet, a feature phone or a wearable.', value: (f) => f.IsMobile },
    { name: 'DeviceType', component: 'HardwarePlatform', valueType: 'string', category: 'Device', description: 'The kind of device: Desktop, SmartPhone, Tablet, SmartTV, Console, Wearable, FeaturePhone, Crawler or Unknown.', value: (f) => f.DeviceType },
    { name: 'HardwareVendor', component: 'HardwarePlatform', valueType: 'string', category: 'Device', description: 'The company that makes the device.', value: (f) => f.HardwareVendor },
    { name: 'HardwareModel', component: 'HardwarePlatform', valueType: 'string', category: 'Device', description: 'The model code the device reports.', value: (f) => f.HardwareModel },
    { name: 'HardwareName', component: 'HardwarePlatform', valueType: 'string', isList: true, category: 'Device', description: 'The names the device is sold under.', value: (f) => f.HardwareName },
    // A User-Agent does not tell the screen: no profile has a value, and the page's own
    // report (the JavaScript properties below, read back from their cookies) gives one.
    { name: 'ScreenPixelsWidth', component: 'HardwarePlatform', valueType: 'integer', storage: 'text', category: 'Screen', description: 'The width of the screen in CSS pixels, as the page reports it in the cookie QVX_ScreenPixelsWidth.', value: () => undefined },
    { name: 'ScreenPixelsHeight', component: 'HardwarePlatform', valueType: 'integer', storage: 'text', category: 'Screen', description: 'The height of the screen in CSS pixels, as the page reports it in the cookie QVX_ScreenPixelsHeight.', value: () => undefined },
    { name: 'ScreenPixelsWidthJavaScript', component: 'HardwarePlatform', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that reads the screen width and stores it in the cookie QVX_ScreenPixelsWidth.', value: () => screenSnippet('ScreenPixelsWidth', 'width') },
    { name: 'ScreenPixelsHeightJavaScript', component: 'HardwarePlatform', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that reads the screen height and stores it in the cookie QVX_ScreenPixelsHeight.', value: () => screenSnippet('ScreenPixelsHeight', 'height') },
    { name: 'SetHeaderHardwareAccept-CH', component: 'HardwarePlatform', valueType: 'string', category: 'Client Hints', description: 'The client-hint headers to ask for in Accept-CH to detect the hardware better.', value: (f) => (f.HardwareVendor === 'Apple' || f.IsCrawler === 'True' || f.DeviceType === 'Desktop' ? UNKNOWN : 'sec-ch-ua-model,sec-ch-ua-mobile') },
    { name: 'IsCrawler', component: 'HardwarePlatform', valueType: 'boolean', category: 'Crawler', description: 'Whether the request comes from a crawler, a bot or an automated client rather than a person using a browser.', value: (f) => f.IsCrawler },
    { name: 'CrawlerName', component: 'HardwarePlatform', valueType: 'string', category: 'Crawler', description: 'The name of the crawler; Unknown for a person, and for a crawler known only by a generic word.', value: (f) => f.CrawlerName },
    { name: 'CrawlerCategory', component: 'HardwarePlatform', valueType: 'string', category: 'Crawler', description: 'What the crawler is for: AI crawler, AI assistant, AI search, Search engine, Link preview, SEO, Monitoring, Feed reader, Archiver, Security scanner, Library or tool, Headless browser or Other; Unknown for a person.', value: (f) => f.CrawlerCategory },
    { name: 'PlatformName', component: 'Platform', valueType: 'string', category: 'Platform', description: 'The name of the operating system.', value: (f) => f.PlatformName },
    { name: 'PlatformVersion', component: 'Platform', valueType: 'string', category: 'Platform', description: 'The version of the operating system.', value: (f) => f.PlatformVersion },
    { name: 'PlatformVendor', component: 'Platform', valueType: 'string', category: 'Platform', description: 'The company that makes the operating system.', value: (f) => f.PlatformVendor },
    { name: 'SetHeaderPlatformAccept-CH', component: 'Platform', valueType: 'string', category: 'Client Hints', description: 'The client-hint headers to ask for in Accept-CH to detect the platform better.', value: (f) => (HINT_PLATFORMS.has(f.PlatformName) ? 'sec-ch-ua-platform,sec-ch-ua-platform-version' : UNKNOWN) },
    { name: 'BrowserName', component: 'Browser', valueType: 'string', category: 'Browser', description: 'The name of the browser.', value: (f) => f.BrowserName },
    { name: 'BrowserVersion', component: 'Browser', valueType: 'string', category: 'Browser', description: 'The version of the browser: the major, or major.minor where the product numbers its releases so.', value: (f) => f.BrowserVersion },
    { name: 'BrowserVendor', component: 'Browser', valueType: 'string', category: 'Browser', description: 'The company that makes the browser.', value: (f) => f.BrowserVendor },
    { name: 'JavascriptGetHighEntropyValues', component: 'Browser', valueType: 'javascript', category: 'JavaScript', description: 'JavaScript that asks a Chromium-based browser for its high-entropy client hints and stores the base64 of their JSON in the cookie QVX_gethighentropyvalues.', value: (f) => (CHROMIUM_BRANDS.has(f.BrowserName) ? GHEV_SNIPPET : '') },
    { name: 'SetHeaderBrowserAccept-CH', component: 'Browser', valueType: 'string', category: 'Client Hints', description: 'The client-hint headers to ask for in Accept-CH to detect the browser better.', value: (f) => (CHROMIUM_BRANDS.has(f.BrowserName) ? 'sec-ch-ua-full-version-list' : UNKNOWN) },
  ],
};

module.exports = { dataset, UNKNOWN };
