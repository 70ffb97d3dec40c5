'use strict';
// What a person's software puts in its User-Agent besides a browser or device token: the
// words of platforms, app runtimes and phone browsers. The hardware graph reads these
// after every crawler, device, platform and maker token; a request that carries none of
// all those names neither a browser nor a device nor an app's platform, which is how
// scripts, libraries and services write their User-Agents ("Disqus/1.0",
// "newspaper/0.2.8", "Xenu Link Sleuth/1.3.8"), and is counted as automated with
// CrawlerName "Unknown".

module.exports = [
  // The start of every browser's User-Agent, and old browsers' own starts.
  'Mozilla/', 'Opera/', 'Opera ',
  // Platforms named outside the usual forms.
  'Linux', 'linux', 'Windows', 'Win32', 'Win64', 'Mac', 'iOS', 'iPh', 'Android', 'android', 'Tizen', 'webOS', 'Web0S',
  'KAIOS', 'KaiOS', 'BlackBerry', 'Symbian', 'SymbOS', 'Series60', 'Series40', 'S60', 'BREW', 'Brew',
  // Apple's and Android's app frameworks, and the HTTP clients most apps use.
  'CFNetwork/', 'Darwin/', 'Dalvik/', 'okhttp', 'Dart/', 'Cronet', 'AppleCoreMedia/', 'stagefright/', 'ExoPlayer',
  // Phone browsers and Java phones.
  'MIDP', 'CLDC', 'J2ME', 'UP.Browser', 'NetFront', 'Obigo', 'UCWEB', 'UCBrowser', 'Polaris', 'Teleca', 'Openwave',
  // TV and console systems.
  'HbbTV', 'SmartTV', 'SMART-TV', 'CrKey', 'Roku', 'PlayStation', 'Nintendo', 'Xbox',
];
