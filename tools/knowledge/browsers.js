'use strict';
// Browsers as their User-Agents and client hints name them. Each entry is a fact about a
// product that a reviewer can check against the product's own documented User-Agent:
//
//   name, vendor     the BrowserName and BrowserVendor values
//   tier             which tokens win when a request carries several:
//                      'app'     in-app browsers: the app's token names the request whatever
//                                engine or browser token it also carries
//                      'browser' browsers built on another browser's engine that add their
//                                own product token beside Chrome/ or Safari/
//                      'engine'  the base products (Chrome, Firefox, Internet Explorer)
//                      'masquerade' products that write an MSIE masquerade, then their
//                                own name (Trident's real release, "Opera 8.51")
//                      'stock'   stock browsers known by their maker's mark and Version/
//                      'legacy'  old product tokens (Presto's Opera/, Safari/ without
//                                Version/), believed only when nothing else names a browser
//                    Within a tier the token that stands first in the request wins.
//   tokens           literal texts directly followed by the version (case-sensitive)
//   nameOnly         literal texts that name the browser but carry no version
//   versions         { releases: key of releases.json, ahead: majors beyond its last entry }
//                    or { first, last }; the majors read after a token
//   depth            1: BrowserVersion is the major ("131"); 2: major.minor ("17.4"), with
//                    `minors` the highest minor read
//   brands           names in sec-ch-ua / sec-ch-ua-full-version-list that mean this browser
//
// Safari is read from Version/ only when Safari is also named; Chrome WebView from the
// "; wv)" marker Android puts in a WebView's User-Agent, or from the "Version/4.0" that
// WebViews before Android 5 put before Chrome/, with Chrome's version.

const FAST = 100; // majors ahead for browsers released every four weeks

// WebKit branches of Safari releases (534 is Safari 5.1, 537 Safari 7, 600 Safari 8, ...).
const WEBKIT_SAFARI = [[534, '5'], [536, '6'], [537, '7'], [600, '8'], [601, '9'], [602, '10'], [603, '10'], [604, '11'],
  [605, '11'], [606, '12'], [607, '12'], [608, '13']];
// Safari's build numbers: Mac OS X 10.6 to 10.15's minor before the branch ("9537" on 10.9).
const SAFARI_BUILDS = [];
for (let minor = 6; minor <= 15; minor++) for (const [branch, major] of WEBKIT_SAFARI) SAFARI_BUILDS.push([`${minor}${branch}`, major]);

module.exports = [
  // In-app browsers.
  { name: 'Facebook', vendor: 'Meta', tier: 'app', tokens: ['FBAV/'], nameOnly: ['FBAN/', 'FB_IAB/'], versions: { first: 1, last: 800 } },
  { name: 'Instagram', vendor: 'Meta', tier: 'app', tokens: ['Instagram '], versions: { first: 1, last: 700 } },
  { name: 'Line', vendor: 'LY Corporation', tier: 'app', tokens: [' Line/'], versions: { first: 1, last: 40 } },
  { name: 'WeChat', vendor: 'Tencent', tier: 'app', tokens: ['MicroMessenger/'], versions: { first: 1, last: 30 } },
  { name: 'Snapchat', vendor: 'Snap', tier: 'app', tokens: ['Snapchat/'], versions: { first: 1, last: 40 } },
  { name: 'TikTok', vendor: 'ByteDance', tier: 'app', tokens: ['musical_ly_'], nameOnly: ['BytedanceWebview/', 'trill_'], versions: { first: 1, last: 80 } },
  { name: 'Pinterest', vendor: 'Pinterest', tier: 'app', tokens: ['Pinterest for Android/', 'Pinterest for Android Tablet/', 'Pinterest for iPhone/', 'Pinterest for iPad/'], nameOnly: ['[Pinterest/', 'Pinterest for '], versions: { first: 1, last: 40 } },
  { name: 'Google App', vendor: 'Google', tier: 'app', tokens: [' GSA/'], versions: { first: 1, last: 700 } },

  // Browsers that add their own token to another browser's User-Agent.
  { name: 'Edge', vendor: 'Microsoft', tier: 'browser', tokens: [' Edg/', ' EdgA/', ' EdgiOS/', ' Edge/'], versions: { releases: 'edge', ahead: FAST }, brands: ['Microsoft Edge'] },
  { name: 'Opera', vendor: 'Opera', tier: 'browser', tokens: [' OPR/', ' OPiOS/', ' OPT/'], versions: { releases: 'opera', ahead: FAST }, brands: ['Opera'] },
  { name: 'Opera GX', vendor: 'Opera', tier: 'browser', versions: { releases: 'opera', ahead: FAST }, brands: ['Opera GX'] },
  { name: 'Opera GX', vendor: 'Opera', tier: 'browser', tokens: [' OPX/'], versions: { first: 1, last: 20 } },
  { name: 'Opera Mini', vendor: 'Opera', tier: 'browser', tokens: ['Opera Mini/'], versions: { first: 1, last: 30 } },
  { name: 'Yandex Browser', vendor: 'Yandex', tier: 'browser', tokens: [' YaBrowser/'], versions: { first: 1, last: 40 }, depth: 2, minors: 12, brands: ['YaBrowser', 'Yandex'] },
  // Yandex's search app shows pages in the same browser ("YaApp_Android/21.40.1
  // YaSearchBrowser/21.40.1"); its versions count weeks, so only the major is read.
  { name: 'Yandex Browser', vendor: 'Yandex', tier: 'browser', tokens: ['YaSearchBrowser/', 'YaApp_Android/', 'YaApp_iOS/'], versions: { first: 1, last: 40 } },
  { name: 'Samsung Internet', vendor: 'Samsung', tier: 'browser', tokens: ['SamsungBrowser/'], versions: { releases: 'samsunginternet_android', ahead: 20 }, depth: 2, minors: 9, brands: ['Samsung Internet'] },
  { name: 'Chrome', vendor: 'Google', tier: 'browser', tokens: [' CriOS/'], versions: { releases: 'chrome', ahead: FAST } },
  { name: 'Firefox', vendor: 'Mozilla', tier: 'browser', tokens: [' FxiOS/'], versions: { releases: 'firefox', ahead: FAST } },
  // "UCWEB/2.0" is the version of UC's protocol, not of the browser: UCBrowser/ tells that;
  // old releases wrote it straight after the name ("UCWEB7.0.2.37").
  { name: 'UC Browser', vendor: 'UCWeb', tier: 'browser', tokens: ['UCBrowser/', ' UBrowser/', ' UCMobile/', 'UCWEB'], nameOnly: ['UCWEB/'], versions: { first: 1, last: 40 } },
  { name: 'Vivaldi', vendor: 'Vivaldi Technologies', tier: 'browser', tokens: [' Vivaldi/'], versions: { first: 1, last: 40 }, brands: ['Vivaldi'] },
  { name: 'Whale', vendor: 'Naver', tier: 'browser', tokens: [' Whale/'], versions: { first: 0, last: 30 }, brands: ['Whale'] },
  { name: 'DuckDuckGo', vendor: 'DuckDuckGo', tier: 'browser', tokens: [' DuckDuckGo/', ' Ddg/'], versions: { first: 1, last: 40 }, brands: ['DuckDuckGo'] },
  { name: 'Silk', vendor: 'Amazon', tier: 'browser', tokens: [' Silk/'], versions: { first: 1, last: 260 } },
  { name: 'MIUI Browser', vendor: 'Xiaomi', tier: 'browser', tokens: ['MiuiBrowser/'], versions: { first: 1, last: 40 } },
  { name: 'Huawei Browser', vendor: 'Huawei', tier: 'browser', tokens: ['HuaweiBrowser/'], versions: { first: 1, last: 40 } },
  { name: 'QQ Browser', vendor: 'Tencent', tier: 'browser', tokens: ['MQQBrowser/', ' QQBrowser/'], nameOnly: ['QQBrowser'], versions: { first: 1, last: 40 } },
  { name: 'Baidu Browser', vendor: 'Baidu', tier: 'browser', tokens: ['baiduboxapp/', 'BIDUBrowser/', 'baidubrowser/'], versions: { first: 1, last: 40 } },
  { name: 'Coc Coc', vendor: 'Coc Coc', tier: 'browser', tokens: ['coc_coc_browser/'], versions: { first: 1, last: 260 } },
  { name: 'Maxthon', vendor: 'Maxthon', tier: 'browser', tokens: [' Maxthon/', ' MxBrowser/'], versions: { first: 1, last: 20 } },
  { name: 'Puffin', vendor: 'CloudMosa', tier: 'browser', tokens: [' Puffin/'], versions: { first: 1, last: 30 } },
  { name: 'Electron', vendor: 'OpenJS Foundation', tier: 'browser', tokens: [' Electron/'], versions: { first: 0, last: 80 } },
  { name: 'Headless Chrome', vendor: 'Google', tier: 'browser', tokens: [' HeadlessChrome/'], versions: { releases: 'chrome', ahead: FAST }, brands: ['HeadlessChrome'] },
  { name: 'Chromium', vendor: 'Google', tier: 'browser', tokens: [' Chromium/'], versions: { releases: 'chrome', ahead: FAST }, brands: ['Chromium'] },
  // Firefox's own builds under their code names: betas and nightlies (BonEcho 2, GranParadiso
  // 3.0, Shiretoko 3.5, Namoroka 3.6, Minefield the trunk), Debian's rebranding Iceweasel
  // and the mobile build Fennec.
  { name: 'Firefox', vendor: 'Mozilla', tier: 'browser', tokens: [' BonEcho/', ' GranParadiso/', ' Shiretoko/', ' Namoroka/', ' Minefield/', ' Iceweasel/', ' Fennec/'], versions: { first: 1, last: 140 } },
  { name: 'Brave', vendor: 'Brave Software', tier: 'browser', tokens: [' Brave/', ' brave/'], nameOnly: ['Safari/604.1 Brave'], versions: { first: 0, last: 260 }, brands: ['Brave'] },

  // Base products.
  { name: 'Chrome', vendor: 'Google', tier: 'engine', tokens: [' Chrome/'], versions: { releases: 'chrome', ahead: FAST }, brands: ['Google Chrome'] },
  { name: 'Firefox', vendor: 'Mozilla', tier: 'engine', tokens: [' Firefox/'], versions: { releases: 'firefox', ahead: FAST } },
  { name: 'Internet Explorer', vendor: 'Microsoft', tier: 'engine', tokens: ['; MSIE ', 'IEMobile/', '(IE '], versions: { first: 1, last: 11 } },
  // Products that write an MSIE masquerade ("Mozilla/4.0 (compatible; MSIE 6.0; ...)") and
  // then their own name, read after every browser token and before the engines: Trident's
  // version tells the real release when compatibility view writes an older MSIE version
  // (Trident/3.1 is IE Mobile 7 of Windows Phone 7, 4.0 IE 8, 5.0 IE 9, 6.0 IE 10, 7.0 IE
  // 11), and Opera 5 to 9 wrote "Opera 8.51" after the masquerade. A version not listed
  // leaves the engine tokens (MSIE's own) to answer.
  { name: 'Internet Explorer', vendor: 'Microsoft', tier: 'masquerade', tokens: ['Trident/'], noNameOnly: true, versionMap: [['3.1', '7'], ['4.0', '8'], ['5.0', '9'], ['6.0', '10'], ['7.0', '11'], ['8.0', '11']] },
  { name: 'Opera', vendor: 'Opera', tier: 'masquerade', tokens: [' Opera '], noNameOnly: true, versions: { first: 5, last: 12 } },

  // Stock browsers that name no product of their own, read when no browser token does.
  // Samsung's browser before SamsungBrowser/ put "SAMSUNG" before the model and its own
  // release in Version/ ("SAMSUNG GT-I9505 ... Version/1.0 Chrome/18", Tizen's "SAMSUNG
  // SM-Z9005 ... Version/2.2").
  { name: 'Samsung Internet', vendor: 'Samsung', tier: 'stock', tokens: ['SAMSUNG SM-', 'SAMSUNG GT-', 'SAMSUNG SGH-', 'SAMSUNG SCH-', 'SAMSUNG SPH-', 'SAMSUNG SHV-', 'SAMSUNG SHW-', 'SAMSUNG-SM-', 'SAMSUNG-GT-'], noNameOnly: true, later: { token: 'Version/', versions: { first: 1, last: 9 }, depth: 2, minors: 9 } },

  // Old product tokens, believed only when no other browser token stands in the request.
  // Presto's Opera kept "Opera/9.80" from Opera 10 on and wrote the release in Version/.
  { name: 'Opera', vendor: 'Opera', tier: 'legacy', tokens: ['Opera/9.80', 'Opera/'], versions: { first: 1, last: 12 }, laterIn: 'Version/' },
  { name: 'Safari', vendor: 'Apple', tier: 'legacy', nameOnly: [' Safari/'] },
  // Safari's own fetches on a Mac write its build first ("Safari/9537.86.4 CFNetwork/673.4
  // Darwin/13.0.0"): the Mac OS X minor, then the WebKit branch, which tells the release.
  { name: 'Safari', vendor: 'Apple', tier: 'legacy', tokens: ['Safari/'], versionMap: SAFARI_BUILDS },
  // A base product's token with a version the tables do not read still names it.
  { name: 'Chrome', vendor: 'Google', tier: 'legacy', nameOnly: [' Chrome/'] },
  { name: 'Firefox', vendor: 'Mozilla', tier: 'legacy', nameOnly: [' Firefox/'] },

  // Read by rules of their own (see the header comment).
  { name: 'Safari', vendor: 'Apple', tier: 'safari', tokens: ['Version/'], versions: { releases: 'safari', ahead: 10 }, depth: 2, minors: 9 },
  { name: 'Android Browser', vendor: 'Google', tier: 'safari' },
  { name: 'Chrome WebView', vendor: 'Google', tier: 'webview', versions: { releases: 'chrome', ahead: FAST }, brands: ['Android WebView'] },
];
