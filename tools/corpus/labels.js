'use strict';
// Labels of one User-Agent per component, derived with ua-parser-js 1 (MIT): browser name,
// version and vendor; platform name, version and vendor; hardware vendor and model. The
// device type comes from the corpus (the device category the user-agents data records)
// unless the parser recognises a console or a television, and crawlers are labelled from
// the crawler list. Every label is a flat object of property values as texts.

const UAParser = require('ua-parser-js');

const BROWSER_VENDORS = {
  Chrome: 'Google', 'Chrome Mobile': 'Google', 'Chrome WebView': 'Google', 'Chrome Headless': 'Google',
  Chromium: 'Google', Edge: 'Microsoft', IE: 'Microsoft', IEMobile: 'Microsoft', Firefox: 'Mozilla',
  'Mobile Firefox': 'Mozilla', Safari: 'Apple', 'Mobile Safari': 'Apple', Opera: 'Opera',
  'Opera Mobi': 'Opera', 'Opera Touch': 'Opera', 'Opera GX': 'Opera', 'Samsung Browser': 'Samsung',
  Yandex: 'Yandex', UCBrowser: 'UCWeb', 'MIUI Browser': 'Xiaomi', 'Huawei Browser': 'Huawei',
  Silk: 'Amazon', Vivaldi: 'Vivaldi', Brave: 'Brave', DuckDuckGo: 'DuckDuckGo', Whale: 'Naver',
  Facebook: 'Meta', Instagram: 'Meta', 'Oculus Browser': 'Meta', WeChat: 'Tencent', QQBrowser: 'Tencent',
  GSA: 'Google',
};
const PLATFORM_VENDORS = {
  Windows: 'Microsoft', 'Windows Phone': 'Microsoft', 'Mac OS': 'Apple', macOS: 'Apple', iOS: 'Apple',
  Android: 'Google', 'Chromium OS': 'Google', 'Chrome OS': 'Google', Fuchsia: 'Google', HarmonyOS: 'Huawei',
  Ubuntu: 'Canonical', Fedora: 'Red Hat', Tizen: 'Samsung', KaiOS: 'KaiOS', PlayStation: 'Sony',
  Xbox: 'Microsoft', 'Nintendo': 'Nintendo',
};

const UNKNOWN = 'Unknown';

// "120.0.6099.109" gives "120.0"; "17" gives "17". The label keeps the version as far
// as a request tells it consistently: major and minor.
function shortVersion(v) {
  if (!v) return UNKNOWN;
  const parts = String(v).split('.');
  return parts.length > 1 ? `${parts[0]}.${parts[1]}` : parts[0];
}

const DEVICE_TYPES = { desktop: 'Desktop', mobile: 'SmartPhone', tablet: 'Tablet' };

// Returns {browser, platform, hardware, parsed} for a User-Agent. `category` is the
// corpus device category ("desktop", "mobile", "tablet") or null; `crawler` is the
// crawler's name for crawler entries.
function labelUserAgent(userAgent, { category = null, crawler = null } = {}) {
  const r = new UAParser(userAgent).getResult();
  const bName = r.browser.name || UNKNOWN;
  const browser = {
    BrowserName: bName,
    BrowserVersion: shortVersion(r.browser.version),
    BrowserVendor: BROWSER_VENDORS[bName] || UNKNOWN,
  };
  const pName = r.os.name || UNKNOWN;
  const platform = {
    PlatformName: pName,
    PlatformVersion: r.os.version || UNKNOWN,
    PlatformVendor: PLATFORM_VENDORS[pName] || UNKNOWN,
  };
  let type = crawler ? 'Crawler' : DEVICE_TYPES[category] || UNKNOWN;
  if (!crawler) {
    if (r.device.type === 'console') type = 'Console';
    else if (r.device.type === 'smarttv') type = 'SmartTV';
    else if (type === UNKNOWN) type = r.device.type === 'mobile' ? 'SmartPhone' : r.device.type === 'tablet' ? 'Tablet' : UNKNOWN;
  }
  let vendor = r.device.vendor || UNKNOWN;
  let model = r.device.model || UNKNOWN;
  if (crawler) { vendor = UNKNOWN; model = UNKNOWN; }
  else if (model === UNKNOWN && type === 'Desktop') {
    if (pName === 'Mac OS' || pName === 'macOS') { vendor = 'Apple'; model = 'Macintosh'; } else model = 'Desktop';
  }
  const hardware = {
    DeviceType: type,
    IsMobile: type === 'SmartPhone' || type === 'Tablet' ? 'True' : 'False',
    HardwareVendor: vendor,
    HardwareModel: model,
  };
  return { browser, platform, hardware, parsed: r };
}

module.exports = { labelUserAgent, shortVersion, UNKNOWN };
