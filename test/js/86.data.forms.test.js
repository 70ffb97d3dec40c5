'use strict';
// The compiled default data on the forms of devices, each request written from the format
// its product documents: Android tablets that leave "Mobile" out, desktops of every era and
// their apps, TVs, boxes and sticks, phones before the iPhone era and feature phones,
// consoles and handhelds, Android apps on ChromeOS, Apple's devices and model identifiers,
// and client hints as browsers, logs and proxies give them. Every request goes through the
// module on data/default.hash (built first when missing, as in 85.data.formats); the suite
// is skipped only when the module is not built or the data cannot be built. Each group
// reports all of its failing cases at once. QVX_FORMATS_DATA names another data file.

const test = require('node:test');
const assert = require('node:assert/strict');
const { formatsEngine } = require('./formats-data');

const { detect, skip } = formatsEngine('86.data.forms');

const PROPS = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'PlatformName', 'PlatformVersion', 'IsCrawler'];
// Short names of the wanted values: [DeviceType, HardwareVendor, PlatformName]; null leaves
// a value unchecked.
const KEYS = ['DeviceType', 'HardwareVendor', 'PlatformName'];

const CHROME = 'AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0';

// Detects each case ([evidence or User-Agent, [DeviceType, HardwareVendor, PlatformName],
// extra wanted values]) and returns the mismatches as readable lines.
function mismatches(cases) {
  const out = [];
  for (const [input, short, extra = {}] of cases) {
    const evidence = typeof input === 'string' ? { 'header.user-agent': input } : input;
    const r = detect(evidence);
    const got = {};
    for (const p of PROPS) got[p] = r.value(p);
    const want = { ...extra };
    KEYS.forEach((k, i) => { if (short[i] !== null && short[i] !== undefined) want[k] = short[i]; });
    const name = typeof input === 'string' ? input : JSON.stringify(input);
    for (const [p, v] of Object.entries(want)) if (got[p] !== v) out.push(`${name}\n  ${p} is ${got[p]}, expected ${v}`);
    if (got.IsCrawler !== 'False') out.push(`${name}\n  called a crawler`);
    const mobile = ['SmartPhone', 'Tablet', 'FeaturePhone', 'Wearable'].includes(got.DeviceType) ? 'True' : 'False';
    if (got.IsMobile !== mobile) out.push(`${name}\n  IsMobile ${got.IsMobile} with DeviceType ${got.DeviceType}`);
  }
  return out;
}

const check = (cases) => assert.deepEqual(mismatches(cases), []);

test('Android tablets: the table\'s form, else the request\'s (Chrome leaves "Mobile" out on tablets)', { skip }, () => {
  check([
    // Codes the table gives no form: the request decides, as Chrome documents.
    [`Mozilla/5.0 (Linux; Android 11; M2101K6G) ${CHROME} Safari/537.36`, ['Tablet', 'Xiaomi', 'Android']],
    [`Mozilla/5.0 (Linux; Android 11; M2101K6G) ${CHROME} Mobile Safari/537.36`, ['SmartPhone', 'Xiaomi', 'Android']],
    [`Mozilla/5.0 (Linux; Android 13; CPH2451) ${CHROME} Safari/537.36`, ['Tablet', 'OnePlus', 'Android']],
    // Chrome's reduced User-Agent names no model: "Mobile" alone tells the form.
    [`Mozilla/5.0 (Linux; Android 10; K) ${CHROME} Safari/537.36`, ['Tablet', 'Unknown', 'Android']],
    [`Mozilla/5.0 (Linux; Android 10; K) ${CHROME} Mobile Safari/537.36`, ['SmartPhone', 'Unknown', 'Android']],
    // Firefox writes the form itself: "(Android 14; Tablet; rv:...)" and "(Android 14; Mobile; rv:...)".
    ['Mozilla/5.0 (Android 14; Tablet; rv:133.0) Gecko/133.0 Firefox/133.0', ['Tablet', null, 'Android']],
    ['Mozilla/5.0 (Android 14; Mobile; rv:133.0) Gecko/133.0 Firefox/133.0', ['SmartPhone', null, 'Android']],
    // The stock browser of Honeycomb tablets: "Safari/" with no "Mobile".
    ['Mozilla/5.0 (Linux; U; Android 3.2; en-us; Xoom Build/HTK75D) AppleWebKit/534.13 (KHTML, like Gecko) Version/4.0 Safari/534.13', ['Tablet', 'Motorola', 'Android']],
    // HarmonyOS tablets name their line in place of a code.
    [`Mozilla/5.0 (Linux; Android 10; HarmonyOS; MatePad Pro; HMSCore 6.0) ${CHROME} HuaweiBrowser/12.0 Safari/537.36`, ['Tablet', 'Huawei', null]],
    // An app's HTTP library writes no form: a phone.
    ['Dalvik/2.1.0 (Linux; U; Android 11; M2101K6G Build/RKQ1.200826.002)', ['SmartPhone', 'Xiaomi', 'Android']],
    // The table's form stands even where the request says "Mobile" or leaves it out.
    [`Mozilla/5.0 (Linux; Android 13; SM-X710) ${CHROME} Safari/537.36`, ['Tablet', 'Samsung', 'Android']],
    [`Mozilla/5.0 (Linux; Android 12; SM-T870) ${CHROME} Mobile Safari/537.36`, ['Tablet', 'Samsung', 'Android']],
    [`Mozilla/5.0 (Linux; Android 14; SM-S918B) ${CHROME} Safari/537.36`, ['SmartPhone', 'Samsung', 'Android']],
    // Makers' tablet series outside the table: Samsung's SM-X and SM-P, Lenovo's TB, Amazon's KF codes.
    [`Mozilla/5.0 (Linux; Android 15; SM-X999) ${CHROME} Safari/537.36`, ['Tablet', 'Samsung', 'Android']],
    [`Mozilla/5.0 (Linux; Android 13; Lenovo TB-X9999F) ${CHROME} Safari/537.36`, ['Tablet', 'Lenovo', 'Android']],
    [`Mozilla/5.0 (Linux; Android 11; KFTRWI) AppleWebKit/537.36 (KHTML, like Gecko) Silk/120.3.1 like Chrome/120.0.0.0 Safari/537.36`, ['Tablet', 'Amazon', 'Android']],
    // Windows RT runs only on ARM tablets; Silk, the Fire tablets' browser, in its desktop mode.
    ['Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; ARM; Trident/6.0; Touch)', ['Tablet', null, 'Windows']],
    ['Mozilla/5.0 (Windows NT 6.3; ARM; Trident/7.0; Touch; rv:11.0) like Gecko', ['Tablet', null, 'Windows']],
    ['Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10_6_3; en-us; Silk/1.1.0-80) AppleWebKit/533.16 (KHTML, like Gecko) Version/5.0 Safari/533.16 Silk-Accelerated=true', ['Tablet', 'Amazon', null]],
    // Tablet lines named neither "Tab" nor "Pad": Acer's Iconia One (B1-750), e-readers.
    [`Mozilla/5.0 (Linux; Android 4.4.2; B1-750 Build/KOT49H) ${CHROME} Safari/537.36`, ['Tablet', 'Acer', 'Android']],
    ['Mozilla/5.0 (Linux; U; Android 2.3.4; en-us; Kindle Fire Build/GINGERBREAD) AppleWebKit/533.1 (KHTML, like Gecko) Version/4.0 Mobile Safari/533.1', ['Tablet', 'Amazon', 'Android']],
    ['Mozilla/5.0 (X11; U; Linux armv7l like Android; en-us) AppleWebKit/531.2+ (KHTML, like Gecko) Version/5.0 Safari/531.2+ Kindle/3.0+', ['Tablet', 'Amazon', null]],
  ]);
});

test('desktops of every era, and desktop apps, are desktops', { skip }, () => {
  check([
    ['Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)', ['Desktop', null, 'Windows']],
    ['Mozilla/4.0 (compatible; MSIE 5.5; Windows 95)', ['Desktop', null, 'Windows']],
    ['Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)', ['Desktop', null, 'Windows']],
    ['Mozilla/4.0 (compatible; MSIE 5.5; Windows 98; Win 9x 4.90)', ['Desktop', null, 'Windows']],
    ['Mozilla/3.0 (Win16; I)', ['Desktop', null, 'Windows']],
    // Netscape's "(WinNT; U)" and "(Win98; U)".
    ['Mozilla/4.7 [en] (WinNT; U)', ['Desktop', null, 'Windows']],
    ['Mozilla/4.76 [en] (Win98; U)', ['Desktop', null, 'Windows']],
    ['Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; SLCC1)', ['Desktop', null, 'Windows'], { PlatformVersion: 'Vista' }],
    ['Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.20) Gecko/20081217 Firefox/2.0.0.20', ['Desktop', null, 'Windows']],
    [`Mozilla/5.0 (Windows NT 10.0; Win64; x64) ${CHROME} Safari/537.36`, ['Desktop', null, 'Windows']],
    // Office's apps: "(Windows/10.0; Desktop x64; ...)" and "(Mac OS/14.1; Desktop x64; ...)".
    ['Microsoft Office/16.0 (Windows NT 10.0; Microsoft Outlook 16.0.17126; Pro)', ['Desktop', null, 'Windows']],
    ['Mozilla/4.0 (compatible; ms-office; MSOffice 16)', [null, null, null]],
    ['OneDriveSync/23.226 (Windows/10.0; Desktop x64; en-US)', ['Desktop', null, null]],
    ['Microsoft Teams/24.1 (Mac OS/14.1.1; Desktop x64; en-US)', ['Desktop', 'Apple', null]],
    // Game launchers and Electron apps write the desktop's platform.
    ['Mozilla/5.0 (Windows; U; Windows NT 10.0; en-US; Valve Steam Client/default/1703896477; ) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Safari/537.36', ['Desktop', null, 'Windows']],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Slack/4.36.140 Chrome/120.0.6099.56 Electron/28.0.0 Safari/537.36 Sonic Slack_SSB/4.36.140', ['Desktop', null, 'Windows']],
    // Mac OS X, classic Mac OS and PowerPC Macs.
    ['Mozilla/5.0 (Macintosh; U; PPC Mac OS X 10_4_11; en) AppleWebKit/525.18 (KHTML, like Gecko) Version/3.1.2 Safari/525.22', ['Desktop', 'Apple', 'macOS']],
    ['Mozilla/4.0 (compatible; MSIE 5.15; Mac_PowerPC)', ['Desktop', 'Apple', 'macOS']],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14.1; rv:121.0) Gecko/20100101 Firefox/121.0', ['Desktop', 'Apple', 'macOS']],
    // X11 on Linux, BSD and Solaris; OS/2, BeOS, Haiku, AmigaOS.
    ['Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0', ['Desktop', null, 'Linux']],
    ['Mozilla/5.0 (X11; Ubuntu; Linux i686; rv:52.0) Gecko/20100101 Firefox/52.0', ['Desktop', null, 'Linux']],
    ['Mozilla/5.0 (X11; FreeBSD amd64; rv:115.0) Gecko/20100101 Firefox/115.0', ['Desktop', null, 'FreeBSD']],
    ['Mozilla/5.0 (X11; OpenBSD amd64; rv:109.0) Gecko/20100101 Firefox/115.0', ['Desktop', null, null]],
    ['Mozilla/5.0 (X11; U; SunOS sun4u; en-US; rv:1.8.1.11) Gecko/20080118 Firefox/2.0.0.11', ['Desktop', null, null]],
    ['Mozilla/5.0 (OS/2; U; Warp 4.5; en-US; rv:1.8.1.11) Gecko/20071129 Firefox/2.0.0.11', ['Desktop', null, null]],
    ['Mozilla/5.0 (BeOS; U; BeOS BePC; en-US; rv:1.9a1) Gecko/20060702 SeaMonkey/1.5a', ['Desktop', null, null]],
    ['Mozilla/5.0 (X11; Haiku x86_64) AppleWebKit/537.36 (KHTML, like Gecko) WebPositive/1.3 Version/11.1 Safari/537.36', ['Desktop', null, null]],
    ['IBrowse/2.4 (AmigaOS 3.9; 68K)', ['Desktop', null, null]],
    ['Lynx/2.8.9rel.1 libwww-FM/2.14 SSL-MM/1.4.1 OpenSSL/1.1.1d', [null, null, null]],
    [`Mozilla/5.0 (X11; CrOS x86_64 15633.69.0) ${CHROME} Safari/537.36`, ['Desktop', null, 'ChromeOS']],
  ].filter(([, s]) => s.some((v) => v !== null)));
});

test('TVs, set-top boxes and sticks', { skip }, () => {
  check([
    // Samsung: Tizen TVs and the older Orsay TVs (Samsung's Smart TV developer guide).
    ['Mozilla/5.0 (SMART-TV; LINUX; Tizen 6.0) AppleWebKit/537.36 (KHTML, like Gecko) 76.0.3809.146/6.0 TV Safari/537.36', ['SmartTV', 'Samsung', 'Tizen']],
    ['Mozilla/5.0 (SmartHub; SMART-TV; U; Linux/SmartTV; Maple2012) AppleWebKit/534.7 (KHTML, like Gecko) SmartTV Safari/534.7', ['SmartTV', 'Samsung', null]],
    // LG: webOS TV and NetCast.
    ['Mozilla/5.0 (Web0S; Linux/SmartTV) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/79.0.3945.79 Safari/537.36 WebAppManager', ['SmartTV', 'LG', 'webOS']],
    ['Mozilla/5.0 (DirectFB; Linux; ko-KR) AppleWebKit/534.26+ (KHTML, like Gecko) Version/5.0 Safari/534.26+ LG Browser/5.00.00(+mouse+3D+SCREEN+TUNER; LGE; 42LM6700-ZA; 04.25.05; 0x00000001;); LG NetCast.TV-2012 0', ['SmartTV', 'LG', null]],
    // HbbTV (ETSI TS 102 796): the maker is a field of the HbbTV token.
    ['Mozilla/5.0 (Linux; Tizen 2.3) AppleWebKit/538.1 (KHTML, like Gecko) Version/2.3 TV Safari/538.1 HbbTV/1.2.1 (; Samsung; SmartTV2015; T-HKM6DEUC-1490.3; ;)', ['SmartTV', 'Samsung', null]],
    ['Opera/9.80 (Linux mips; U; HbbTV/1.1.1 (; Philips; ; ; ; ) CE-HTML/1.0 NETTV/3.2.1; en) Presto/2.6.33 Version/10.70', ['SmartTV', 'Philips', null]],
    ['Mozilla/5.0 (Linux; U; Android 4.2; HbbTV/1.2.1 (; Hisense; 50K3110PW; 3.0; ;)) AppleWebKit/537.36 (KHTML, like Gecko) Safari/537.36', ['SmartTV', 'Hisense', null]],
    ['HbbTV/1.4.1 (+DRM;Panasonic;SmartTV2017;3.200;;) Viera', ['SmartTV', 'Panasonic', null]],
    ['Opera/9.80 (Linux mips; U; HbbTV/1.1.1 (; Loewe; SL300; LOH/1.4.0; ;); en) Presto/2.10.250 Version/11.60', ['SmartTV', 'Loewe', null]],
    ['Mozilla/5.0 (Linux armv7l) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/38.0.2125.0 Safari/537.36 OPR/25.0.1614.0 OMI/4.5.23.37.MOT2.13 HbbTV/1.2.1 (;Vestel;MB130;3.21.1.0;;) SmartTvA/3.0.0', ['SmartTV', 'Vestel', null]],
    // Opera's and Espial's TV browsers, Sony's BRAVIA, Sharp's AQUOS, Toshiba's, Hisense's VIDAA.
    ['Opera/9.80 (Linux armv7l; Opera TV Store/5581; (SonyBDP/BDV13)) Presto/2.12.362 Version/12.11', ['SmartTV', 'Sony', null]],
    ['Mozilla/5.0 (Linux; U; Linux 2.6.35; en-us) AppleWebKit/533.3 (KHTML, like Gecko) Espial/6.1.5 AQUOSBrowser/2.0 (US01DTV;V;0001;0001)', ['SmartTV', 'Sharp', null]],
    ['Mozilla/5.0 (Linux; Android 9; BRAVIA 4K GB ATV3 Build/PTT1.190515.001.S52) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/91.0.4472.120 Safari/537.36', ['SmartTV', 'Sony', 'Android']],
    ['Mozilla/5.0 (X11; Linux i686; rv:2.0) Gecko/20100101 Firefox/4.0 Toshiba_TP/3.0 (toshibatv)', ['SmartTV', 'Toshiba', null]],
    ['Mozilla/5.0 (Linux; VIDAA 7.0; Hisense; SmartTV) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/94.0.4606.61 Safari/537.36', ['SmartTV', 'Hisense', null]],
    // Sticks and boxes: Chromecast, Roku, Apple TV, TiVo, Google TV.
    ['Mozilla/5.0 (X11; Linux armv7l) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/31.0.1650.0 Safari/537.36 CrKey/1.0.999999', ['SmartTV', 'Google', null]],
    ['Roku/DVP-9.10 (519.10E04111A)', ['SmartTV', 'Roku', null]],
    ['AppleTV11,1/16.0', ['SmartTV', 'Apple', null]],
    ['AppleCoreMedia/1.0.0.15K600 (Apple TV; U; CPU OS 11_1 like Mac OS X; en_us)', ['SmartTV', 'Apple', null]],
    ['Mozilla/5.0 (Linux; U; Android 3.1; en-us; GTV100 Build/MASTER) AppleWebKit/534.13 (KHTML, like Gecko) Version/4.0 Safari/534.13 Large Screen GoogleTV/b39389', ['SmartTV', null, null]],
    // Fire TV's AFT model codes (Amazon's Fire TV device specifications).
    ['Mozilla/5.0 (Linux; Android 9; AFTKA Build/PS7633.3445N) AppleWebKit/537.36 (KHTML, like Gecko) Silk/120.2.4 like Chrome/120.0.6099.230 Safari/537.36', ['SmartTV', 'Amazon', 'Android']],
    ['Mozilla/5.0 (Linux; Android 7.1.2; AFTMM Build/NS6297) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/70.0.3538.110 Mobile Safari/537.36', ['SmartTV', 'Amazon', 'Android']],
    // Android TVs and boxes by their naming conventions.
    ['Mozilla/5.0 (Linux; Android 9; MiBOX4 Build/PI) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/100.0.4896.127 Safari/537.36', ['SmartTV', 'Xiaomi', 'Android']],
    ['Mozilla/5.0 (Linux; Android 10; X96 Max Plus Build/QP1A) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/100.0.4896.127 Safari/537.36', ['SmartTV', null, 'Android']],
    ['Mozilla/5.0 (Linux; Android 11; Smart TV Pro Build/RP1A) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/100.0.4896.127 Safari/537.36', ['SmartTV', null, 'Android']],
    ['Mozilla/5.0 (Linux; Android 9; TV BOX Build/PPR1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/90.0 Safari/537.36', ['SmartTV', null, 'Android']],
    ['Mozilla/5.0 (Linux; Android 8.1; Claro STB Build/OPM1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/90.0 Safari/537.36', ['SmartTV', null, 'Android']],
    ['Mozilla/5.0 (Linux; Android 9; SHIELD Android TV Build/PPR1.180610.011) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/100.0 Safari/537.36', ['SmartTV', 'NVIDIA', 'Android']],
  ]);
});

test('phones before the iPhone era and feature phones, by their platform class', { skip }, () => {
  check([
    // Windows CE and Windows Mobile.
    ['Mozilla/4.0 (compatible; MSIE 6.0; Windows CE; IEMobile 7.11)', ['SmartPhone', null, 'Windows Mobile']],
    ['Mozilla/4.0 (compatible; MSIE 4.01; Windows CE; PPC; 240x320)', ['SmartPhone', null, 'Windows Mobile']],
    ['HTC_Touch_HD_T8282 Mozilla/4.0 (compatible; MSIE 6.0; Windows CE; IEMobile 7.11)', ['SmartPhone', 'HTC', 'Windows Mobile']],
    ['Mozilla/4.0 (compatible; MSIE 6.0; Windows CE; IEMobile 8.12; MSIEMobile 6.5) Smartphone', ['SmartPhone', null, 'Windows Mobile']],
    // Windows Phone.
    ['Mozilla/5.0 (compatible; MSIE 9.0; Windows Phone OS 7.5; Trident/5.0; IEMobile/9.0; HTC; Radar C110e)', ['SmartPhone', 'HTC', 'Windows Phone']],
    ['Mozilla/5.0 (compatible; MSIE 10.0; Windows Phone 8.0; Trident/6.0; IEMobile/10.0; ARM; Touch; NOKIA; Lumia 920)', ['SmartPhone', 'Nokia', 'Windows Phone']],
    // The maker's Lumia token names the maker before the Windows Phone and Android tokens.
    ['Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1; Microsoft; Lumia 950) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0.2743.116 Mobile Safari/537.36 Edge/15.15063', ['SmartPhone', 'Microsoft', 'Windows Phone']],
    // IE's desktop mode on Windows Phone 8 adds "WPDesktop" to a desktop User-Agent.
    ['Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; ARM; Trident/6.0; Touch; WPDesktop)', ['SmartPhone', null, null]],
    // UC Browser's "Adr" is Android, whatever Java ME text stands beside it.
    ['UCWEB/2.0 (Linux; U; Adr 2.3.5; en-US; GT-S5360) U2/1.0.0 UCBrowser/8.7.0.218 U2/1.0.0 Mobile', ['SmartPhone', 'Samsung', 'Android']],
    ['UCWEB/2.0 (MIDP-2.0; U; Adr 4.0.4; en-US; GT-S5300) U2/1.0.0 UCBrowser/9.4.1.482 U2/1.0.0 Mobile', ['SmartPhone', 'Samsung', 'Android']],
    // Symbian / S60, with the Java ME they also name.
    ['Mozilla/5.0 (SymbianOS/9.2; U; Series60/3.1 NokiaN95/11.0.026; Profile/MIDP-2.0 Configuration/CLDC-1.1) AppleWebKit/413 (KHTML, like Gecko) Safari/413', ['SmartPhone', 'Nokia', 'Symbian']],
    ['Mozilla/5.0 (Symbian/3; Series60/5.2 NokiaN8-00/012.002; Profile/MIDP-2.1 Configuration/CLDC-1.1 ) AppleWebKit/533.4 (KHTML, like Gecko) NokiaBrowser/7.3.0 Mobile Safari/533.4 3gpp-gba', ['SmartPhone', 'Nokia', 'Symbian']],
    ['SonyEricssonP1i/R100 Mozilla/4.0 (compatible; MSIE 6.0; Symbian OS; 1090) Opera 8.65 [en]', ['SmartPhone', null, 'Symbian']],
    // BlackBerry, Bada, webOS, MeeGo.
    ['BlackBerry9000/4.6.0.167 Profile/MIDP-2.0 Configuration/CLDC-1.1 VendorID/102', ['SmartPhone', 'BlackBerry', 'BlackBerry OS']],
    ['Mozilla/5.0 (BlackBerry; U; BlackBerry 9900; en) AppleWebKit/534.11+ (KHTML, like Gecko) Version/7.1.0.346 Mobile Safari/534.11+', ['SmartPhone', 'BlackBerry', 'BlackBerry OS']],
    ['Mozilla/5.0 (BB10; Touch) AppleWebKit/537.10+ (KHTML, like Gecko) Version/10.0.9.2372 Mobile Safari/537.10+', ['SmartPhone', 'BlackBerry', 'BlackBerry OS']],
    ['Mozilla/5.0 (SAMSUNG; SAMSUNG-GT-S8500/S8500XXJF8; U; Bada/1.0; nl-nl) AppleWebKit/533.1 (KHTML, like Gecko) Dolfin/2.0 Mobile WVGA SMM-MMS/1.2.0 OPN-B', ['SmartPhone', 'Samsung', 'Bada']],
    ['Mozilla/5.0 (webOS/1.4.0; U; en-US) AppleWebKit/532.2 (KHTML, like Gecko) Version/1.0 Safari/532.2 Pre/1.0', ['SmartPhone', 'Palm', 'webOS']],
    ['Mozilla/5.0 (MeeGo; NokiaN9) AppleWebKit/534.13 (KHTML, like Gecko) NokiaBrowser/8.5.0 Mobile Safari/534.13', ['SmartPhone', 'Nokia', 'MeeGo']],
    // Feature phones: Series 40 and Java ME phones by their makers' prefixes.
    ['Nokia6300/2.0 (05.00) Profile/MIDP-2.0 Configuration/CLDC-1.1', ['FeaturePhone', 'Nokia', null]],
    ['Mozilla/5.0 (Series40; Nokia305/07.42; Profile/MIDP-2.1 Configuration/CLDC-1.1) Gecko/20100401 S40OviBrowser/3.9.0.0.22', ['FeaturePhone', 'Nokia', 'Series 40']],
    ['SonyEricssonK800i/R1CB Browser/NetFront/3.3 Profile/MIDP-2.0 Configuration/CLDC-1.1', ['FeaturePhone', 'Sony Ericsson', null]],
    ['MOT-V3/0E.41.C3R MIB/2.2.1 Profile/MIDP-2.0 Configuration/CLDC-1.1', ['FeaturePhone', 'Motorola', null]],
    ['SAMSUNG-SGH-E250/1.0 Profile/MIDP-2.0 Configuration/CLDC-1.1 UP.Browser/6.2.3.3.c.1.101 (GUI) MMP/2.0', ['FeaturePhone', 'Samsung', null]],
    ['LG-GD510/V100 Teleca/WAP2.0 MIDP-2.0/CLDC-1.1', ['FeaturePhone', 'LG', null]],
    ['Opera/9.80 (J2ME/MIDP; Opera Mini/9.80 (J2ME/23.377); U; en) Presto/2.5.25 Version/10.54', ['FeaturePhone', null, null]],
    // Makers' own phone prefixes with no platform named: feature phones; beside a later
    // platform ("SAMSUNG-SGH-I747 Build/" on Android) the platform decides.
    ['MOT-V3/0E.41.C3R MIB/2.2.1', ['FeaturePhone', 'Motorola', null]],
    ['SAMSUNG-GT-E1200/E1200XXJK1 NetFront/4.2', ['FeaturePhone', 'Samsung', null]],
    ['SonyEricssonK750i/R1CA', ['FeaturePhone', 'Sony Ericsson', null]],
    ['SIE-S65/50 UP/4.1.16r UP.Browser/4.1.16r', ['FeaturePhone', 'Siemens', null]],
    ['Alcatel-OT800/1.0', ['FeaturePhone', 'Alcatel', null]],
    ['Mozilla/5.0 (Linux; U; Android 4.0.4; en-us; SAMSUNG-SGH-I747 Build/IMM76D) AppleWebKit/534.30 (KHTML, like Gecko) Version/4.0 Mobile Safari/534.30', ['SmartPhone', 'Samsung', 'Android']],
    ['Mozilla/5.0 (Linux; U; Android 2.3.4; en-us; SonyEricssonLT15i Build/4.0.2.A.0.62) AppleWebKit/533.1 (KHTML, like Gecko) Version/4.0 Mobile Safari/533.1', ['SmartPhone', 'Sony', 'Android']],
    ['NokiaN95/21.0.016 SymbianOS/9.2 Series60/3.1', ['SmartPhone', 'Nokia', 'Symbian']],
    // KaiOS (it says "Android" too), BREW, i-mode and KDDI's carrier browsers.
    ['Mozilla/5.0 (Mobile; LYF/F300B/LYF-F300B-001-01-15-130718-i;Android; rv:48.0) Gecko/48.0 Firefox/48.0 KAIOS/2.5', ['FeaturePhone', null, 'KaiOS']],
    ['Mozilla/5.0 (Mobile; Nokia_8110_4G; rv:48.0) Gecko/48.0 Firefox/48.0 KAIOS/2.5', ['FeaturePhone', 'Nokia', 'KaiOS']],
    ['DoCoMo/2.0 N905i(c100;TB;W24H16)', ['FeaturePhone', null, null]],
    ['KDDI-KC3Z UP.Browser/6.2.0.13.1.5 (GUI) MMP/2.0', ['FeaturePhone', null, null]],
    ['Mozilla/5.0 (compatible; Teleca Q7; Brew 3.1.5; U; en) 240X400 LGE VX9700', ['FeaturePhone', 'LG', null]],
  ]);
});

test('watches by their platforms and makers\' series', { skip }, () => {
  check([
    // Samsung's SM-R series on Tizen and on Android, where the maker stands before the code.
    ['Mozilla/5.0 (Linux; Tizen 2.3; SAMSUNG SM-R720) AppleWebKit/537.3 (KHTML, like Gecko) Version/2.3 Mobile Safari/537.3', ['Wearable', 'Samsung', 'Tizen']],
    ['Mozilla/5.0 (Linux; Android 4.4.2; SAMSUNG SM-R750) AppleWebKit/537.36 (KHTML, like Gecko) Version/1.5 Chrome/28.0.1500.94 Mobile Safari/537.36', ['Wearable', 'Samsung', 'Android']],
    // Wear OS watches of the table.
    ['Mozilla/5.0 (Linux; Android 11; SM-R870 Build/RP1A) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/110.0 Mobile Safari/537.36', ['Wearable', 'Samsung', 'Android']],
    // A Tizen phone is a phone by its "Mobile".
    ['Mozilla/5.0 (Linux; Tizen 2.3; SAMSUNG SM-Z130H) AppleWebKit/537.3 (KHTML, like Gecko) SamsungBrowser/1.0 Mobile Safari/537.3', ['SmartPhone', 'Samsung', 'Tizen']],
  ]);
});

test('consoles and handhelds', { skip }, () => {
  check([
    ['Mozilla/5.0 (PlayStation; PlayStation 5/2.26) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.0 Safari/605.1.15', ['Console', 'Sony', null]],
    ['Mozilla/5.0 (PlayStation 4 5.55) AppleWebKit/601.2 (KHTML, like Gecko)', ['Console', 'Sony', null]],
    ['Mozilla/5.0 (PlayStation Vita 3.74) AppleWebKit/537.73 (KHTML, like Gecko) Silk/3.2', ['Console', 'Sony', null]],
    ['Mozilla/5.0 (PLAYSTATION 3 4.88) AppleWebKit/531.22.8 (KHTML, like Gecko)', ['Console', 'Sony', null]],
    ['Mozilla/4.0 (PSP (PlayStation Portable); 2.00)', ['Console', 'Sony', null]],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64; Xbox; Xbox One) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/70.0.3538.102 Safari/537.36 Edge/18.19041', ['Console', 'Microsoft', null]],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64; Xbox; Xbox Series X) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/48.0.2564.82 Safari/537.36 Edge/20.02', ['Console', 'Microsoft', null], { HardwareModel: 'Xbox Series X' }],
    ['Mozilla/5.0 (Nintendo Switch; WifiWebAuthApplet) AppleWebKit/606.4 (KHTML, like Gecko) NF/6.0.1.15.4 NintendoBrowser/5.1.0.20393', ['Console', 'Nintendo', null]],
    ['Mozilla/5.0 (New Nintendo 3DS like iPhone) AppleWebKit/536.30 (KHTML, like Gecko) NX/3.0.0.5.15 Mobile NintendoBrowser/1.3.10126.EU', ['Console', 'Nintendo', null], { HardwareModel: 'New Nintendo 3DS' }],
    ['Opera/9.30 (Nintendo Wii; U; ; 3642; en)', ['Console', 'Nintendo', null]],
    ['Opera/9.50 (Nintendo DSi; Opera/507; U; en-US)', ['Console', 'Nintendo', null]],
    ['Mozilla/5.0 (Linux; Android 5.1; SHIELD Portable Build/LMY47D) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/50.0 Safari/537.36', ['Console', 'NVIDIA', 'Android']],
    ['Mozilla/5.0 (Linux; Android 13; Retroid Pocket 4 Pro Build/TQ3A) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36', ['Console', 'Retroid', 'Android']],
    ['Mozilla/5.0 (Linux; Android 11; RG405M Build/RQ3A) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36', ['Console', 'Anbernic', 'Android']],
    ['Mozilla/5.0 (Linux; Android 13; AYN Odin 2 Build/TKQ1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36', ['Console', 'AYN', 'Android']],
  ]);
});

test('Android apps on ChromeOS are desktops on ChromeOS', { skip }, () => {
  check([
    ['Mozilla/5.0 (Linux; Android 9; Acer Chromebook 14 (CB3-431) Build/R100-14526.89.0) AppleWebKit/537.36 (KHTML, like Gecko) Version/4.0 Chrome/100.0.4896.127 Safari/537.36', ['Desktop', null, 'ChromeOS']],
    ['Mozilla/5.0 (Linux; Android 11; Chromebook Plus Build/R120) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36', ['Desktop', null, 'ChromeOS']],
    ['Dalvik/2.1.0 (Linux; U; Android 7.1.1; ASUS Chromebook Flip C302 Build/R72-11316.165.0)', ['Desktop', 'ASUS', 'ChromeOS']],
    ['Mozilla/5.0 (Linux; Android 9; Pixelbook Build/R96) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/96.0 Safari/537.36', ['Desktop', null, 'ChromeOS']],
    ['Mozilla/5.0 (Linux; Android 9; AOpen Chromebox Mini Build/R80) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/80.0 Safari/537.36', ['Desktop', null, 'ChromeOS']],
  ]);
});

test('Apple\'s devices, model identifiers and network stack are Apple\'s', { skip }, () => {
  check([
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1', ['SmartPhone', 'Apple', 'iOS']],
    ['Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1', ['Tablet', 'Apple', null]],
    ['Mozilla/5.0 (iPod touch; CPU iPhone OS 15_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/15.0 Mobile/15E148 Safari/604.1', ['SmartPhone', 'Apple', 'iOS']],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15', ['Desktop', 'Apple', 'macOS']],
    // Model identifiers as apps and services write them.
    ['Instagram 300.0.0.0 (iPh11,2; iOS 16_1; en_US; en; scale=3.00; 1125x2436)', ['SmartPhone', 'Apple', null]],
    ['Spotify/8.8.0 iOS/16.1 (iPhone14,5)', ['SmartPhone', 'Apple', 'iOS']],
    ['Podcasts/1.0 (MacBookPro8%2C1) CFNetwork/1.0', ['Desktop', 'Apple', 'macOS']],
    ['Mail/3826 CFNetwork/1240.0.4 Darwin/20.6.0 (Macmini9,1)', ['Desktop', 'Apple', 'macOS']],
    ['(null)/(null) watchOS/5.1.1 model/Watch3,3 hwp/t8004 build/16R600 (6; dt:155)', ['Wearable', 'Apple', null]],
    ['server-bag [Watch OS,9.1,20S75,Watch6,15]', ['Wearable', 'Apple', null]],
    // CFNetwork and Darwin: Apple's; a desktop where the Mac names its architecture.
    ['MyApp/1.0 CFNetwork/1410.0.3 Darwin/22.6.0', [null, 'Apple', 'iOS']],
    ['Safari/19617.1.17.11.12 CFNetwork/1494.0.7 Darwin/23.4.0 (x86_64)', ['Desktop', 'Apple', 'macOS']],
  ]);
});

test('client hints: the form-factors hint first, bare hint values as logs give them', { skip }, () => {
  const reduced = (mobile) => `Mozilla/5.0 (Linux; Android 10; K) ${CHROME} ${mobile ? 'Mobile ' : ''}Safari/537.36`;
  const ev = (userAgent, h) => {
    const e = { 'header.user-agent': userAgent };
    for (const [k, v] of Object.entries(h)) e[`header.${k}`] = v;
    return e;
  };
  check([
    // Bare model, platform and version values.
    [ev(reduced(false), { 'sec-ch-ua-model': 'SM-X710', 'sec-ch-ua-mobile': '?0', 'sec-ch-ua-platform': 'Android', 'sec-ch-ua-platform-version': '14.0.0' }),
      ['Tablet', 'Samsung', 'Android'], { HardwareModel: 'SM-X710', PlatformVersion: '14' }],
    [ev(reduced(true), { 'sec-ch-ua-model': 'Pixel 8', 'sec-ch-ua-mobile': '?1' }), ['SmartPhone', 'Google', 'Android'], { HardwareModel: 'Pixel 8' }],
    [ev(`Mozilla/5.0 (Windows NT 10.0; Win64; x64) ${CHROME} Safari/537.36`, { 'sec-ch-ua-platform': 'Windows', 'sec-ch-ua-platform-version': '15.0.0' }),
      ['Desktop', null, 'Windows'], { PlatformVersion: '11' }],
    [ev(`Mozilla/5.0 (Windows NT 10.0; Win64; x64) ${CHROME} Safari/537.36`, { 'sec-ch-ua-platform': '"Windows"', 'sec-ch-ua-platform-version': '10.0.0' }),
      ['Desktop', null, 'Windows'], { PlatformVersion: '10' }],
    [ev(`Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) ${CHROME} Safari/537.36`, { 'sec-ch-ua-platform': 'macOS', 'sec-ch-ua-platform-version': '14.5.0' }),
      ['Desktop', 'Apple', 'macOS'], { PlatformVersion: '14.5' }],
    // The form-factors hint decides the form; the model hint names the maker and model.
    [ev(reduced(true), { 'sec-ch-ua-form-factors': '"Tablet"', 'sec-ch-ua-model': '"Pixel 8"', 'sec-ch-ua-mobile': '?1' }), ['Tablet', 'Google', null], { HardwareModel: 'Pixel 8' }],
    [ev(reduced(false), { 'sec-ch-ua-form-factors': '"Mobile"', 'sec-ch-ua-model': '"SM-X710"', 'sec-ch-ua-mobile': '?0' }), ['SmartPhone', 'Samsung', null]],
    [ev(reduced(false), { 'sec-ch-ua-form-factors': '"Tablet", "EInk"', 'sec-ch-ua-model': '""', 'sec-ch-ua-mobile': '?0' }), ['Tablet', null, null]],
    [ev(reduced(true), { 'sec-ch-ua-form-factors': '"Mobile"', 'sec-ch-ua-model': '"SM-Z9999"', 'sec-ch-ua-mobile': '?1' }), ['SmartPhone', 'Samsung', null]],
    // A desktop with no model hint: the User-Agent names a Mac's maker.
    [ev(`Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) ${CHROME} Safari/537.36`, { 'sec-ch-ua-form-factors': '"Desktop"', 'sec-ch-ua-model': '""', 'sec-ch-ua-mobile': '?0' }), ['Desktop', 'Apple', 'macOS']],
    [ev(`Mozilla/5.0 (Windows NT 10.0; Win64; x64) ${CHROME} Safari/537.36`, { 'sec-ch-ua-form-factors': 'Desktop', 'sec-ch-ua-model': '', 'sec-ch-ua-mobile': '?0' }), ['Desktop', 'Unknown', 'Windows']],
  ]);
});
