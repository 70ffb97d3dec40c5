'use strict';
// The one table of names the accuracy report compares through. Three vocabularies meet
// here: the labels of the validation requests (uap-core's names: "Chrome Mobile", "Mobile
// Safari", "Mac OS X"), ua-parser-js 1.x's names ("Mobile Chrome", "Samsung Browser",
// "Mac OS") and this project's own values (docs/accuracy.md lists them). Every name of
// each vocabulary that means the same product maps to one canonical name; the report
// maps labels and both parsers' answers through the same functions, so no parser gains
// from a spelling. A name with no entry maps to null: a label that maps to null puts its
// row out of the metric (for both parsers), an answer that maps to null is a miss.
//
// Lookups ignore case and surrounding space ("chrome", "Brave" and "brave" are one name).

// canonical -> the other spellings of the vocabularies that mean it.
const BROWSERS = {
  Chrome: ['Chrome Mobile', 'Chrome Mobile iOS', 'Mobile Chrome', 'Chrome iOS', 'Google Chrome'],
  'Chrome WebView': ['Chrome Mobile WebView', 'Android WebView'],
  Chromium: [],
  'Headless Chrome': ['Chrome Headless', 'HeadlessChrome'],
  Edge: ['Edge Mobile', 'Microsoft Edge', 'Edge iOS', 'Edge Android'],
  Firefox: ['Firefox Mobile', 'Firefox iOS', 'Mobile Firefox'],
  Safari: ['Mobile Safari', 'MobileSafari'],
  Opera: ['Opera Mobile', 'Opera Mobi', 'Opera Tablet'],
  'Opera Mini': [],
  'Opera GX': [],
  'Samsung Internet': ['Samsung Browser', 'SamsungBrowser'],
  'Yandex Browser': ['Yandex', 'YaBrowser'],
  'UC Browser': ['UCBrowser'],
  Vivaldi: [],
  Brave: [],
  Whale: ['Naver Whale'],
  DuckDuckGo: ['DuckDuckGo Mobile'],
  Silk: ['Amazon Silk'],
  'MIUI Browser': ['MiuiBrowser'],
  'Huawei Browser': ['HuaweiBrowser'],
  'QQ Browser': ['QQ Browser Mobile', 'QQBrowser'],
  'Baidu Browser': ['Baidu', 'Baidu Explorer', 'baidubrowser'],
  'Coc Coc': [],
  Maxthon: [],
  Puffin: [],
  'Internet Explorer': ['IE', 'IE Mobile', 'IEMobile'],
  // uap-core's "Android" (as a browser family) is the stock Android browser.
  'Android Browser': ['Android'],
  Facebook: [],
  Instagram: [],
  Line: [],
  WeChat: ['WeChat Browser'],
  Snapchat: [],
  TikTok: [],
  Pinterest: [],
  // uap-core's "Google" and ua-parser-js's "GSA" are the Google search app.
  'Google App': ['Google', 'GSA'],
  Electron: [],
};

const PLATFORMS = {
  Windows: [],
  macOS: ['Mac OS X', 'Mac OS', 'OS X'],
  // iPadOS is iOS on an iPad: the labels and ua-parser-js say iOS for both.
  iOS: ['iPadOS'],
  Android: [],
  // Distribution names count as Linux: the project reports the kernel's family.
  Linux: ['Ubuntu', 'Debian', 'Fedora', 'Gentoo', 'Mandriva', 'Red Hat', 'RedHat', 'CentOS', 'SUSE', 'openSUSE', 'Arch', 'Mint', 'Slackware'],
  ChromeOS: ['Chrome OS', 'Chromium OS'],
  HarmonyOS: [],
  Tizen: [],
  webOS: ['Web0S'],
  KaiOS: [],
  'Windows Phone': ['Windows Phone OS'],
  'Windows Mobile': ['Windows CE'],
  Symbian: ['Symbian OS', 'SymbianOS', 'Symbian^3'],
  'Series 40': ['Nokia Series 40', 'Series40'],
  Bada: [],
  MeeGo: [],
  Maemo: [],
  'BlackBerry OS': ['BlackBerry'],
  'PlayStation OS': ['PlayStation'],
  'Xbox OS': ['Xbox'],
  Nintendo: [],
  FreeBSD: [],
};

// Makers as they sell themselves. Carrier and reseller labels ("Sprint", "DoCoMo"),
// chipset makers ("sprd", "Rockchip") and placeholders ("Generic", "Generic_Android",
// "Spider", "unknown") have no entry. Sony Ericsson's phones count as Sony's, the maker that
// took the line over, as the project's device table names them.
const VENDORS = {
  Apple: [], Samsung: [], Google: [], Xiaomi: [], OPPO: [], vivo: [], Huawei: [], Honor: [],
  OnePlus: [], Motorola: [], Sony: ['SonyEricsson', 'Sony Ericsson'], LG: ['LGE'],
  Nokia: [], Realme: [], Lenovo: [], Amazon: [], Microsoft: [], Nintendo: [], HTC: [], ZTE: [],
  Alcatel: [], ASUS: [], Acer: [], BlackBerry: ['RIM'], Sharp: [], Siemens: [], Panasonic: [],
  Toshiba: [], Dell: [], HP: [], Micromax: [], Archos: [], Meizu: [], TCL: [], Tecno: [],
  Infinix: [], itel: [], Kyocera: [], Pantech: [], Philips: [], Hisense: [], Coolpad: [],
  Gionee: [], Lava: [], Karbonn: [], Wiko: [], Fairphone: [], Nothing: [], Prestigio: [],
  Fly: [], Celkon: [], Spice: [], Intex: [], Allview: [], Blu: [], Medion: [], Kobo: [],
  Palm: [], Meta: [], Roku: [], Vodafone: [],
};

// This project's DeviceType values are the canonical device types.
const DEVICE_TYPES = ['Desktop', 'SmartPhone', 'Tablet', 'SmartTV', 'Console', 'Wearable', 'FeaturePhone', 'Crawler'];

// ua-parser-js 1.x device.type -> canonical. It gives no type for desktops: an absent type
// counts as Desktop (so a crawler, which it cannot tell, comes out as Desktop).
const UAP_JS_TYPES = {
  mobile: 'SmartPhone', tablet: 'Tablet', smarttv: 'SmartTV', console: 'Console', wearable: 'Wearable',
};

// uap-core device families that name a form; every other family (a model name) leaves the
// row out of DeviceType. "Spider" is uap-core's crawler family.
const LABEL_DEVICE_FAMILIES = [
  [/^Spider$/, 'Crawler'],
  [/^(iPhone|Generic Smartphone)$/, 'SmartPhone'],
  [/^(iPad|Generic Tablet|Kindle Fire.*)$/, 'Tablet'],
  [/^Generic Feature Phone$/, 'FeaturePhone'],
  [/^Mac$/, 'Desktop'],
  [/^Apple Watch$/, 'Wearable'],
  [/^(HbbTV|NetCast\.TV|Inettv|AppleTV|Chromecast|Roku|GoogleTV)$/, 'SmartTV'],
  [/^(PlayStation (3|4|5|Vita|Portable)|Nintendo (DS|DSi|3DS|Wii|Wii U|Switch)|Xbox|Xbox Xbox One)$/, 'Console'],
];

function index(table) {
  const m = new Map();
  for (const [canonical, aliases] of Object.entries(table)) {
    for (const n of [canonical, ...aliases]) m.set(n.toLowerCase(), canonical);
  }
  return m;
}
const BROWSER_INDEX = index(BROWSERS);
const PLATFORM_INDEX = index(PLATFORMS);
const VENDOR_INDEX = index(VENDORS);
const TYPE_INDEX = new Map(DEVICE_TYPES.map((t) => [t.toLowerCase(), t]));

const look = (m) => (name) => (name === null || name === undefined ? null : m.get(String(name).trim().toLowerCase()) || null);

const browser = look(BROWSER_INDEX);
const platform = look(PLATFORM_INDEX);
const vendor = look(VENDOR_INDEX);
const deviceType = look(TYPE_INDEX);

function uaParserJsDeviceType(type) {
  if (type === undefined || type === null || type === '') return 'Desktop';
  return UAP_JS_TYPES[type] || null;
}

function labelDeviceType(family) {
  if (!family) return null;
  for (const [re, t] of LABEL_DEVICE_FAMILIES) if (re.test(family)) return t;
  return null;
}

// The major of a version: the text before the first dot ("131.0.6778" -> "131", "XP"
// stays "XP", "8.1" -> "8"). Unknown, empty and absent versions are null.
function major(v) {
  if (v === null || v === undefined) return null;
  const s = String(v).trim();
  if (!s || s === 'Unknown') return null;
  return s.split('.')[0];
}

// Rows of the mapping table for the documentation: [kind, canonical, other spellings].
function mappingRows() {
  const rows = [];
  for (const [kind, table] of [['browser', BROWSERS], ['platform', PLATFORMS], ['vendor', VENDORS]]) {
    for (const [c, aliases] of Object.entries(table)) if (aliases.length) rows.push([kind, c, aliases]);
  }
  return rows;
}

module.exports = {
  browser, platform, vendor, deviceType, uaParserJsDeviceType, labelDeviceType, major, mappingRows,
  BROWSERS, PLATFORMS, VENDORS, DEVICE_TYPES, UAP_JS_TYPES, LABEL_DEVICE_FAMILIES,
};
