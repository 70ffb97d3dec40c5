'use strict';
// Device texts of User-Agents outside the Android model table, as the products' makers
// document them (the format is named beside each group). Each token is a literal,
// case-sensitive text with the form it gives and, where the token fixes them, the maker and
// model (null where another text of the request, such as a maker's name, completes it).
//
// Each token belongs to one rule of the form precedence (precedence.js), and the rules are
// tried in that order wherever their tokens stand:
//   device        names the device or its maker: a console, a maker's TV platform, an Apple
//                 model identifier, a Lumia with its maker
//   deviceClass   names a form but not the maker: a TV platform or browser, a smartphone
//                 platform of before the iPhone era (the maker's name completes it)
//   featurePhone  the markers of feature-phone platforms and carrier browsers; weaker than a
//                 smartphone platform, whose phones name Java ME too ("SymbianOS/9.2;
//                 Series60/3.1 ... Profile/MIDP-2.0")
//   platform      the platform's own form: iPhone, iPad, Macintosh, the desktop systems,
//                 Android (whose model codes then decide, see the Android rules)
// Within one rule the earliest token in the request wins; a token that contains another of
// its rule is looked for first ("Xbox Series X" before "Xbox"). A token with `unless` gives
// way to the platform rule where the request carries one of those texts too.

const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const t = (rule, deviceType, vendor, model, list) => list.map((token) => ({ token, rule, deviceType, vendor, model }));

const device = [
  // Windows Phone: "Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1; Microsoft; Lumia 950)"
  // and "(Mobile; Windows Phone 8.1; ...; IEMobile/11.0; NOKIA; Lumia 930) like iPhone OS"
  // (Microsoft's IE and Edge mobile User-Agent strings): the maker stands before the model.
  ...t('device', 'SmartPhone', 'Microsoft', null, ['Microsoft; Lumia']),
  ...t('device', 'SmartPhone', 'Nokia', null, ['NOKIA; Lumia', 'Nokia; Lumia']),
  // Nintendo: "(Nintendo 3DS; U; ; en) Version/1.7412.EU", "(New Nintendo 3DS like iPhone)
  // ... NintendoBrowser/1.8", "(Nintendo WiiU) ... NintendoBrowser/4.3", "Opera/9.30
  // (Nintendo Wii; U; ; 3642; en)", "(Nintendo DSi; Opera/507; U; en-US)", "(Nintendo
  // Switch; WifiWebAuthApplet)" (Nintendo's browser specifications; Opera's for the Wii/DSi).
  ...t('device', 'Console', 'Nintendo', 'Nintendo Switch', ['Nintendo Switch']),
  ...t('device', 'Console', 'Nintendo', 'New Nintendo 3DS', ['New Nintendo 3DS']),
  ...t('device', 'Console', 'Nintendo', 'Nintendo 3DS', ['Nintendo 3DS']),
  ...t('device', 'Console', 'Nintendo', 'Nintendo WiiU', ['Nintendo WiiU', 'Nintendo Wii U']),
  ...t('device', 'Console', 'Nintendo', 'Nintendo Wii', ['Nintendo Wii']),
  ...t('device', 'Console', 'Nintendo', 'Nintendo DSi', ['Nintendo DSi']),
  ...t('device', 'Console', 'Nintendo', 'Nintendo DS', ['Nintendo DS;', 'Nintendo DS)']),
  // PlayStation: "(PlayStation 4 5.55)", "(PlayStation; PlayStation 5/2.26)", "(PlayStation
  // Vita 3.74)", "(PLAYSTATION 3 4.88)", "(PSP (PlayStation Portable); 2.00)": the console
  // and its system software version.
  ...t('device', 'Console', 'Sony', 'PlayStation 5', ['PlayStation 5']),
  ...t('device', 'Console', 'Sony', 'PlayStation 4', ['PlayStation 4']),
  ...t('device', 'Console', 'Sony', 'PlayStation Vita', ['PlayStation Vita']),
  ...t('device', 'Console', 'Sony', 'PlayStation 3', ['PLAYSTATION 3', 'PlayStation 3']),
  ...t('device', 'Console', 'Sony', 'PlayStation Portable', ['PlayStation Portable']),
  // Xbox: "(Windows NT 10.0; Win64; x64; Xbox; Xbox One)", "(...; Xbox; Xbox Series X)"
  // (Microsoft's documented Xbox browser User-Agents), the 360's "(compatible; MSIE 9.0;
  // Windows NT 6.1; Trident/5.0; Xbox)".
  ...t('device', 'Console', 'Microsoft', 'Xbox Series X', ['Xbox Series X']),
  ...t('device', 'Console', 'Microsoft', 'Xbox Series S', ['Xbox Series S']),
  ...t('device', 'Console', 'Microsoft', 'Xbox One', ['Xbox One']),
  ...t('device', 'Console', 'Microsoft', null, ['Xbox']),
  // Handhelds: NVIDIA's SHIELD Portable ("SHIELD Portable" is its Build.MODEL), and the
  // Android retro handhelds by their makers' model names: Retroid ("Retroid Pocket 4 Pro"),
  // Anbernic ("RG405M", "RG556", "RG Cube"), AYN ("AYN Odin", "Odin2"), AYANEO ("AYANEO
  // Pocket").
  ...t('device', 'Console', 'NVIDIA', 'SHIELD Portable', ['SHIELD Portable']),
  ...t('device', 'Console', 'Retroid', null, ['Retroid Pocket']),
  ...t('device', 'Console', 'Anbernic', null, ['Anbernic', '; RG35', '; RG40', '; RG47', '; RG50', '; RG55', '; RG Cube', '; RG ARC']),
  ...t('device', 'Console', 'AYN', null, ['AYN Odin', '; Odin2', '; Odin 2', 'AYN Thor']),
  ...t('device', 'Console', 'AYANEO', null, ['AYANEO']),
  // Samsung TVs: Tizen's "(SMART-TV; LINUX; Tizen 6.0) ... TV Safari/537.36", Orsay's
  // "(SmartHub; SMART-TV; U; Linux/SmartTV; Maple2012)" (Samsung's Smart TV developer guide).
  // "Tizen" alone is not a TV: Tizen also ran phones and watches.
  ...t('device', 'SmartTV', 'Samsung', null, ['SMART-TV', 'SmartHub', 'Maple20', 'Tizen TV']),
  // LG TVs: webOS TV's "(Web0S; Linux/SmartTV) ... WebAppManager" (LG's webOS TV developer
  // site), NetCast's "(Linux; NetCast; U)" and "LG NetCast.TV-2011"; the zero of "Web0S" is
  // the TV's (Palm's phones say "webOS").
  ...t('device', 'SmartTV', 'LG', null, ['Web0S', 'NetCast', 'webOS.TV', 'webOSTV']),
  // Sony's BRAVIA, Sharp's AQUOS ("AQUOSBrowser"), Philips' Net TV ("CE-HTML/1.0 NETTV/3.2.1"),
  // Panasonic's VIERA, Toshiba's "Toshiba_TP/" and "TSBNetTV/", Hisense's VIDAA system.
  ...t('device', 'SmartTV', 'Sony', null, ['BRAVIA']),
  ...t('device', 'SmartTV', 'Sharp', null, ['AQUOSBrowser', 'AQUOS-TV', 'AQUOS TV']),
  ...t('device', 'SmartTV', 'Philips', null, ['NETTV/', 'Philips; TV', 'PHILIPS-TV']),
  ...t('device', 'SmartTV', 'Panasonic', null, ['Viera', 'VIERA']),
  ...t('device', 'SmartTV', 'Toshiba', null, ['Toshiba_TP/', 'TSBNetTV/']),
  ...t('device', 'SmartTV', 'Hisense', null, ['VIDAA']),
  // Chromecast: "(X11; Linux armv7l) ... CrKey/1.0.999999" (Google Cast developer docs).
  ...t('device', 'SmartTV', 'Google', 'Chromecast', ['CrKey/']),
  // Apple TV: "AppleTV11,1/16.0" and AppleCoreMedia's "(Apple TV; U; CPU OS 11_1 like Mac
  // OS X)", Apple's "AppleTV<n>,<m>" hardware identifier.
  ...t('device', 'SmartTV', 'Apple', 'AppleTV', ['AppleTV', 'Apple TV']),
  // Roku: "Roku/DVP-9.10 (519.10E04111A)" (Roku developer docs); TiVo's "TiVo/".
  ...t('device', 'SmartTV', 'Roku', null, ['Roku/', 'Roku;', '(Roku']),
  ...t('device', 'SmartTV', 'TiVo', null, ['TiVo']),
  // Amazon: the Kindle Fire's Build.MODEL "Kindle Fire" (the Silk developer guide), the
  // e-readers' "Kindle/3.0+" (read as tablets: hand-held reading devices). Silk, the Fire
  // tablets' browser, in its desktop mode names a Mac ("(Macintosh; U; Intel Mac OS X
  // 10_6_3; en-us; Silk/1.1.0-80) ... Silk-Accelerated=true", the Silk developer guide);
  // beside Android the model code decides (a Fire TV's AFT code, a tablet's KF code).
  ...t('device', 'Tablet', 'Amazon', 'Kindle Fire', ['Kindle Fire', 'Silk-Accelerated']),
  { token: 'Silk/', rule: 'device', deviceType: 'Tablet', vendor: 'Amazon', model: null, unless: ['Android'] },
  // Windows Phone 8's IE in its desktop mode adds "WPDesktop" to a Windows RT User-Agent
  // ("Windows NT 6.2; ARM; Trident/6.0; Touch; WPDesktop", Microsoft's IE developer guide):
  // a phone, whatever the tablet platform it imitates.
  ...t('device', 'SmartPhone', null, null, ['WPDesktop']),
  ...t('device', 'Tablet', 'Amazon', 'Kindle', ['Kindle/']),
  // BlackBerry: "(PlayBook; U; RIM Tablet OS 2.1.0)", "(BlackBerry; U; BlackBerry 9900; en)",
  // "BlackBerry9000/4.6.0.167 Profile/MIDP-2.0", "(BB10; Touch)" (BlackBerry's developer docs).
  ...t('device', 'Tablet', 'BlackBerry', 'PlayBook', ['PlayBook']),
  ...t('device', 'SmartPhone', 'BlackBerry', null, ['BlackBerry', 'BB10;']),
  // Palm and HP: "(webOS/1.4.0; U; en-US) ... Pre/1.0", "(hp-tablet; Linux; hpwOS/3.0.5)
  // ... TouchPad/1.0" (Palm's and HP's webOS developer docs); Danger's "Danger hiptop".
  ...t('device', 'Tablet', 'HP', 'TouchPad', ['TouchPad', 'hp-tablet']),
  ...t('device', 'SmartPhone', 'Palm', null, ['webOS/', 'PalmOS', 'PalmSource', 'Blazer/']),
  ...t('device', 'SmartPhone', 'Danger', null, ['Danger hiptop']),
  // Apple's hardware identifiers, which apps and system services send: "iPh11,2" (the
  // short form some apps write), "MacBookPro8%2C1" or "(MacBookPro11,1)", "Mac14,2",
  // "Watch6,15", and watchOS ("(null)/(null) watchOS/5.1.1 model/Watch3,3").
  ...t('device', 'SmartPhone', 'Apple', 'iPhone', range(1, 19).map((n) => `iPh${n},`)),
  ...t('device', 'Desktop', 'Apple', 'Macintosh', ['MacBookPro', 'MacBookAir', 'MacBook', 'iMac', 'Macmini', 'MacPro', ...range(13, 17).map((n) => `Mac${n},`)]),
  ...t('device', 'Wearable', 'Apple', 'Apple Watch', [...range(1, 9).map((n) => `Watch${n},`), 'watchOS']),
];

const deviceClass = [
  // TV platforms and browsers that name no maker: "HbbTV/1.5.1 (+DRM; Samsung; SmartTV2019;
  // ...)" (ETSI TS 102 796, the maker a later field), "Linux/SmartTV", CE-HTML (CEA-2014),
  // Opera's TV browsers ("Opera TV", "OMI/"), Espial's, Sony's "InettvBrowser", "TV Safari",
  // Google TV's "Large Screen ... GoogleTV/", ARRIS's KreaTV, "DTV" of digital-TV browsers.
  // "Android TV" in a model name is read with the Android model codes (conventions.js), so
  // that the table's maker and model of "SHIELD Android TV" stand.
  ...t('deviceClass', 'SmartTV', null, null, ['SmartTV', 'SMART_TV', 'HbbTV/', 'CE-HTML', 'Opera TV', 'OMI/', 'Espial', 'InettvBrowser',
    'TV Safari', 'GoogleTV', 'Large Screen', 'KreaTV', 'DTV;', 'DTV)', 'DTV_', 'SmartTvA/']),
  // Smartphone platforms before the iPhone era and beside it: Windows CE and Windows Mobile
  // ("(compatible; MSIE 6.0; Windows CE; IEMobile 7.11)", "Windows CE; PPC; 240x320"),
  // Windows Phone, Symbian ("SymbianOS/9.2; Series60/3.1", "Symbian/3"), Samsung's Bada
  // ("Bada/1.0"), Nokia's Maemo and MeeGo, Jolla's Sailfish, UC Browser's "Adr" (Android).
  ...t('deviceClass', 'SmartPhone', null, null, ['Windows Phone', 'WindowsPhone', 'Windows CE', 'Windows Mobile', 'WindowsMobile', 'IEMobile',
    'Symbian', 'SymbOS', 'Series60', 'Series 60', 'S60/', 'S60;', 'Bada/', 'Maemo', 'MeeGo', 'Sailfish', 'U; Adr ']),
  // Windows RT, the Windows 8 and 8.1 of ARM tablets (Surface RT and others): "(Windows NT
  // 6.2; ARM; Trident/6.0; Touch)" (Microsoft's IE 10 User-Agent string documentation).
  ...t('deviceClass', 'Tablet', null, null, ['Windows NT 6.2; ARM;', 'Windows NT 6.3; ARM;']),
];

const featurePhone = [
  // Java ME phones ("Nokia6300/2.0 (05.00) Profile/MIDP-2.0 Configuration/CLDC-1.1", Opera
  // Mini's "(J2ME/MIDP; Opera Mini/9.80"), Nokia's Series 40 ("Series40; Nokia305",
  // "S40OviBrowser/"), MediaTek's MAUI and MRE runtimes, KaiOS ("Firefox/48.0 KAIOS/2.5",
  // the KaiOS developer portal), Qualcomm's BREW, and the carrier and feature-phone browsers:
  // i-mode's "DoCoMo/2.0 N905i", KDDI's "KDDI-KC3Z UP.Browser/6.2", Openwave, Obigo,
  // Teleca, NetFront, SoftBank's "SoftBank/1.0/".
  ...t('featurePhone', 'FeaturePhone', null, null, ['MIDP', 'CLDC', 'J2ME', 'Series40', 'Series 40', 'S40OviBrowser', 'MAUI Runtime', 'MAUI WAP', 'MAUI_WAP', 'MRE/',
    'KAIOS/', 'KaiOS/', 'BREW', 'Brew MP', 'DoCoMo/', 'KDDI-', 'UP.Browser', 'UP.Link', 'Openwave', 'Obigo', 'Teleca', 'NetFront',
    'SoftBank/', 'Vodafone/', 'portalmmm']),
];

// Makers' own phone prefixes, the form in which WAP-era phones began their User-Agents
// ("MOT-V3/0E.41.C3R MIB/2.2.1", "SAMSUNG-SGH-E250/1.0", "SonyEricssonK800i/R1CB",
// "Nokia6300/2.0", "LG-KP500", "SIE-S65/50", "Alcatel-OT800/1.0"): a phone that names no
// smartphone platform (the earlier rules) and no later platform ("Android", "Windows",
// "iPhone"; Android phones kept some of these prefixes: "SAMSUNG-SGH-I747 Build/") is a
// feature phone.
// LG's prefix is read with the model's first letter ("LG-KP500"), so that no token is
// shorter than the others of its scan.
const LG_MODELS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('').map((c) => `LG-${c}`);
const LATER_PLATFORMS = ['Android', 'Windows', 'iPhone', 'iPad', 'Macintosh', 'Tizen'];
const makerPrefixes = ['MOT-', 'SAMSUNG-', 'SEC-SGH', 'SonyEricsson', 'SIE-', ...LG_MODELS, 'LGE-', 'Nokia', 'Alcatel-', 'ALCATEL-', 'SAGEM-',
  'Sagem', 'Panasonic-', 'SHARP-', 'ZTE-', 'PHILIPS-', 'BenQ-', 'Sendo']
  .map((token) => ({ token, rule: 'featurePhone', deviceType: 'FeaturePhone', vendor: null, model: null, unless: LATER_PLATFORMS }));

const platform = [
  // Apple: Safari and every iOS browser put the device family first, "(iPhone; CPU iPhone OS
  // 17_4 like Mac OS X)", "(iPad; CPU OS 17_4 ...)", "(iPod touch; ...)", "(Macintosh; Intel
  // Mac OS X 10_15_7)" (WebKit's published User-Agents); the iPod touch is read as a phone.
  ...t('platform', 'Tablet', 'Apple', 'iPad', ['iPad']),
  ...t('platform', 'SmartPhone', 'Apple', 'iPod touch', ['iPod']),
  ...t('platform', 'SmartPhone', 'Apple', 'iPhone', ['iPhone']),
  ...t('platform', 'Desktop', 'Apple', 'Macintosh', ['Macintosh', 'Mac OS X', 'Mac_PowerPC', 'PPC Mac', 'Mac OS/', 'Mac_68000']),
  // Apps over Apple's network stack: "App/1.0 CFNetwork/1410.0.3 Darwin/22.6.0" names no
  // device; a Mac's adds its architecture or model ("Darwin/21.6.0 (x86_64)", "(MacBookPro…)").
  ...t('platform', null, 'Apple', null, ['CFNetwork/', 'Darwin/']),
  // Desktop systems: every Windows (NT, 9x, ME, 2000, Win16, Office's "(Windows/10.0; Desktop
  // x64)"), X11 on Linux, BSD and Solaris, ChromeOS, OS/2, BeOS, Haiku and AmigaOS.
  ...t('platform', 'Desktop', null, null, ['Windows NT', 'WinNT', 'Windows 98', 'Win98', 'Windows 95', 'Win95', 'Windows ME', 'Win 9x',
    'Windows 2000', 'Windows XP', 'Windows 3.1', 'Win16', 'Windows 10', 'Windows 11', '(Windows;', '(Windows/', 'Win32', 'Win64', 'WOW64',
    'X11;', 'X11)', 'CrOS ', 'Linux x86_64', 'Linux i686', 'Linux i586', 'Linux x86', 'FreeBSD', 'OpenBSD', 'NetBSD',
    'DragonFly', 'SunOS', 'Solaris', 'OS/2', 'BeOS', 'Haiku', 'AmigaOS', 'Amiga', 'MorphOS', 'RISC OS']),
  // Tizen outside TVs (whose "SMART-TV" the device rule reads): Samsung's Tizen phones
  // "(Linux; Tizen 2.3; SAMSUNG SM-Z130H) ... Mobile Safari" and watches "(Linux; Tizen 2.3;
  // SAMSUNG SM-R720) ... Mobile Safari" (Samsung's Tizen developer docs); the model decides.
  { token: 'Tizen ', rule: 'platform', deviceType: null, vendor: 'Samsung', model: null, tizen: true },
  // Android: the model code decides (see the Android rules of precedence.js).
  { token: 'Android', rule: 'platform', deviceType: null, vendor: null, model: null, android: true },
];

const tokens = [...device, ...deviceClass, ...featurePhone, ...makerPrefixes, ...platform];

module.exports = { tokens };
