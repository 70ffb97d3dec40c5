'use strict';
// The words of a person's software: platforms, browsers, app frameworks and devices of
// every era, as their User-Agents carry them. The hardware graph reads these after every
// crawler, device, platform and maker token; a request that carries none of all those
// names neither a browser nor a device nor an app's platform, which is how scripts,
// libraries and services write their User-Agents ("Disqus/1.0", "newspaper/0.2.8",
// "Xenu Link Sleuth/1.3.8"), and is counted as automated with CrawlerName "Unknown".
//
// An ordered list of rules, each { name, tokens, reason }, served by index.js as
// peopleRules(). Every rule gives the same answer, a person, so the order only groups the
// words for reading. Tokens are literal, case-sensitive texts found anywhere in the
// User-Agent. A crawler's token always wins over these (the crawler tier is read first);
// test/js/84 checks through the compiled graph that every crawler of crawler-user-agents is
// still recognised and every human reference request is a person's.

const browsers = require('../browsers');

// Every product token of the browser table: a request naming a browser is a person's.
const browserTokens = [...new Set(browsers.flatMap((b) => [...(b.tokens || []), ...(b.nameOnly || [])]).map((t) => t.trim()))]
  .filter((t) => t.length >= 4).sort();

module.exports = [
  { name: 'the browser table', tokens: browserTokens, reason: 'the product tokens of tools/knowledge/browsers.js, from "FBAV/" to "MQQBrowser/"' },
  // "Mozilla/5.0" alone is not among them: every browser writes its platform or engine
  // after it, and a request that is only "Mozilla/5.0" or "Mozilla/5.0 (compatible)" is a
  // script's.
  { name: 'browser frame', tokens: ['Opera/', 'Opera ', 'AppleWebKit/', 'KHTML', 'Gecko/', 'like Gecko', 'Trident/', 'Presto/', 'MSIE '],
    reason: 'the engine tokens every browser writes after "Mozilla/", and old Opera\'s own start' },
  { name: 'desktop platforms', tokens: ['Linux', 'linux', 'Windows', 'Win32', 'Win64', 'WinNT', 'Win98', 'Win95', 'Win 9x', 'Win16', 'Mac', 'X11',
    'FreeBSD', 'OpenBSD', 'NetBSD', 'SunOS', 'Solaris', 'OS/2', 'BeOS', 'Haiku', 'AmigaOS', 'Amiga', 'MorphOS', 'AROS', 'RISC OS',
    'CrOS', 'Ubuntu', 'Fedora'],
    reason: 'desktop systems name themselves in the comment of a browser\'s or an app\'s User-Agent, old ones (OS/2, BeOS, AmigaOS) too' },
  { name: 'mobile platforms', tokens: ['iOS', 'iPh', 'iPad', 'iPod', 'Android', 'android', 'Tizen', 'webOS', 'Web0S', 'KAIOS', 'KaiOS',
    'BlackBerry', 'BB10', 'PlayBook', 'Symbian', 'SymbOS', 'Series60', 'Series40', 'Series 60', 'S60', 'BREW', 'Brew', 'Bada', 'bada',
    'Windows Phone', 'Windows CE', 'WindowsCE', 'PalmOS', 'PalmSource', 'webOS', 'Maemo', 'MeeGo', 'Sailfish', 'HarmonyOS',
    'OpenHarmony', 'watchOS', 'tvOS', 'Firefox OS'],
    reason: 'phone, tablet and watch systems, from Palm and Windows CE to HarmonyOS' },
  { name: 'app frameworks', tokens: ['CFNetwork/', 'Darwin/', 'Dalvik/', 'okhttp', 'Dart/', 'AppleCoreMedia/', 'stagefright/', 'ExoPlayer',
    'Electron/', 'Alamofire/', 'AFNetworking', 'Scale/', 'Cordova', 'Crosswalk', 'ReactNative', 'Xamarin', 'WebView', 'NativeHost'],
    reason: 'the system HTTP stacks and frameworks apps on people\'s devices are built on (docs/crawlers.md); "Scale/" is the screen scale iOS app libraries add' },
  { name: 'office and communication apps', tokens: ['Microsoft Office', 'MSOffice', 'Microsoft Outlook', 'ms-office', 'Outlook-', 'Teams/',
    'Skype', 'Lync', 'OneNote', 'Excel/', 'PowerPoint/'],
    reason: 'Office and its apps fetch a link a person opens in a document or a mail' },
  { name: 'game launchers', tokens: ['EA Desktop/', 'Origin/', 'EpicGamesLauncher', 'Battle.net', 'GalaxyClient', 'UplayWebCore', 'Steam/', 'Valve Steam'],
    reason: 'game stores and launchers show their store pages to the person playing' },
  { name: 'media players', tokens: ['VLC/', 'LibVLC/', 'NSPlayer', 'Windows-Media-Player', 'WMPlayer', 'iTunes/', 'QuickTime', 'RealPlayer',
    'Winamp', 'foobar2000', 'MPlayer', 'Kodi/', 'XBMC', 'Plex', 'Spotify/', 'Podcasts/', 'AppleTV', 'Lavf/'],
    reason: 'players stream what a person chose; Lavf is the stream library of the players built on FFmpeg' },
  { name: 'browsers without the Mozilla frame', tokens: ['Lynx/', 'Links (', 'ELinks', 'w3m/', 'IBrowse', 'AWeb', 'Voyager', 'NetSurf', 'Dillo/',
    'iCab', 'OmniWeb', 'Konqueror', 'Arachne', 'Amaya', 'Mosaic', 'Cyberdog', 'Chimera', 'Firefox/', 'Chrome/', 'Safari/', 'Version/'],
    reason: 'text-mode browsers (Lynx, Links, w3m), Amiga browsers (IBrowse, AWeb, Voyager) and others that never wrote "Mozilla/"' },
  { name: 'phone browsers and Java phones', tokens: ['MIDP', 'CLDC', 'J2ME', 'Java/HW', 'UP.Browser', 'UP.Link', 'NetFront', 'Obigo', 'UCWEB',
    'UCBrowser', 'Polaris', 'Teleca', 'Openwave', 'Blazer', 'Dolfin', 'Jasmine', 'MIB/', 'Novarra', 'MAUI', 'MRE/', 'Opera Mini',
    'Browser/', 'SEMC-', 'ObigoInternetBrowser'],
    reason: 'the browsers of feature phones and their Java platform (MIDP, CLDC), carriers\' browsers (UP.Browser, Openwave)' },
  { name: 'carriers and phone makers', tokens: ['DoCoMo', 'KDDI', 'SoftBank', 'Vodafone', 'J-PHONE', 'Nokia', 'SonyEricsson', 'SAMSUNG',
    'Samsung', 'MOT-', 'LG-', 'LGE', 'SIE-', 'Alcatel', 'ALCATEL', 'Huawei', 'HUAWEI', 'ZTE', 'Spreadtrum', 'SPRD', 'HTC', 'Sony', 'SHARP',
    'Sharp', 'Panasonic', 'Kyocera', 'KYOCERA', 'Sanyo', 'Philips', 'Sagem', 'BenQ', 'AUDIOVOX', 'Audiovox'],
    reason: 'carriers\' and makers\' phones begin their User-Agent with the carrier or the model ("DoCoMo/2.0 N905i", "KDDI-SA31", "SonyEricssonK750i", "MOT-V3")' },
  { name: 'TVs, players and consoles', tokens: ['HbbTV', 'SmartTV', 'SMART-TV', 'NetCast', 'CE-HTML', 'Opera TV', 'Espial', 'InettvBrowser',
    'AQUOS', 'BRAVIA', 'DTV', 'TiVo', 'KreaTV', 'OMI/', 'TV Safari', 'CrKey', 'Roku', 'PlayStation', 'PLAYSTATION', 'Nintendo', 'Xbox',
    'PSP', 'Wii', 'Silk'],
    reason: 'TV platforms and browsers, streaming sticks and game consoles' },
];
