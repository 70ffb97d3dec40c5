'use strict';
// Platforms as their User-Agents and the sec-ch-ua-platform hints name them.
//
// userAgent: one entry per platform token, in tiers:
//   'os'       the platform tokens; the first in the request wins (a Windows Phone 10 says
//              "Windows Phone 10.0; Android 6.0.1": Windows Phone stands first)
//   'generic'  tokens every Unix-like platform carries ("Linux", "X11"): only when nothing
//              more precise stands in the request ("Linux; Android 14" is Android)
// An Xbox runs Windows and says "Windows NT 10.0; ...; Xbox": its platform is Windows
// (the hardware component tells the console). `versions` lists the
// texts that follow the token directly and the PlatformVersion each means; a token
// without versions gives the platform with version "Unknown".
//
// hints: what sec-ch-ua-platform (with sec-ch-ua-platform-version) names, and how the
// version hint maps to a PlatformVersion (see the hint rules in the compiler).

const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const END = [')', ';', ' ', ',']; // what follows a version inside the parenthesised comment

// Windows NT versions (Microsoft's documented kernel versions of each release).
const WINDOWS_NT = [['10.0', '10'], ['6.4', '10'], ['6.3', '8.1'], ['6.2', '8'], ['6.1', '7'], ['6.0', 'Vista'],
  ['5.2', 'XP'], ['5.1', 'XP'], ['5.01', '2000'], ['5.0', '2000']];

// "Mac OS X 10_15_7" (Safari, Chrome) and "Mac OS X 10.15" (Firefox): every macOS release
// from 10.0 to 40.x. Apple froze the text at 10_15_7 from macOS 11 on; the real version
// comes from the platform-version hint.
function macVersions() {
  const out = [];
  const push = (major, minor, patch) => {
    const value = patch === null ? `${major}.${minor}` : `${major}.${minor}.${patch}`;
    for (const sep of ['_', '.']) {
      const text = patch === null ? `${major}${sep}${minor}` : `${major}${sep}${minor}${sep}${patch}`;
      for (const end of END) out.push([text + end, value]);
    }
  };
  for (const major of range(10, 40)) {
    for (const minor of range(0, major === 10 ? 15 : 9)) {
      push(major, minor, null);
      for (const patch of range(1, 9)) push(major, minor, patch);
    }
  }
  return out;
}

// "iPhone OS 17_4 like Mac OS X" and "iPhone OS 17_4_1 like ...": major.minor. From iOS 26
// on Safari keeps an 18.x text there ("iPhone OS 18_6", later "18_7"); the release is in
// Safari's Version/ (`frozen`).
function iosVersions() {
  const out = [];
  for (const major of range(2, 40)) {
    for (const minor of range(0, 9)) for (const end of [' ', '_']) out.push([`${major}_${minor}${end}`, `${major}.${minor}`]);
  }
  return out;
}

// "CrOS x86_64 15633.69.0": the platform's build (9000 was reached in 2016). Chrome writes the frozen "14541.0.0"
// from Chrome 110 on, which is kept as it stands (as macOS's 10_15_7 is).
function chromeOsVersions() {
  const out = [['14541.0.0)', '14541.0.0']];
  for (const build of range(9000, 17000)) if (build !== 14541) out.push([`${build}.`, `${build}`]);
  return out;
}

function darwinVersions() {
  const out = [];
  for (const darwin of range(10, 24)) out.push([`${darwin}.`, `${darwin - 6}`]);
  out.push(['25.', '26']);
  for (const darwin of range(26, 40)) out.push([`${darwin}.`, `${darwin + 1}`]);
  return out;
}

// "iOS 5.1.1;" of apps that write the version with dots.
function iosDottedVersions() {
  const out = [];
  for (const major of range(2, 40)) {
    for (const minor of range(0, 9)) for (const end of ['.', ';', ')', ' ']) out.push([`${major}.${minor}${end}`, `${major}.${minor}`]);
  }
  return out;
}

// "Android 14;" and "Android 4.4.2;": the major from Android 10 on, major.minor before.
function androidVersions() {
  const out = [];
  for (const major of range(1, 40)) {
    // "Android 4." is the start of "Android 4.4": before Android 10 only the minor's text ends.
    for (const end of major < 10 ? END : [...END, '.']) out.push([`${major}${end}`, `${major}`]);
    if (major < 10) for (const minor of range(0, 9)) for (const end of [...END, '.']) out.push([`${major}.${minor}${end}`, `${major}.${minor}`]);
  }
  return out;
}

const { chromebookWords } = require('./devices/conventions');

const userAgent = [
  { name: 'Windows Phone', vendor: 'Microsoft', tier: 'os', tokens: ['ZuneWP7'] },
  { name: 'Windows Phone', vendor: 'Microsoft', tier: 'os', tokens: ['Windows Phone '], versions: [['10.0', '10'], ['8.1', '8.1'], ['8.0', '8'], ['OS 7.5', '7.5'], ['OS 7.0', '7']] },
  { name: 'HarmonyOS', vendor: 'Huawei', tier: 'os', tokens: ['HarmonyOS', 'OpenHarmony'] },
  { name: 'KaiOS', vendor: 'KaiOS Technologies', tier: 'os', tokens: ['KAIOS/', 'KaiOS/'] },
  { name: 'PlayStation OS', vendor: 'Sony', tier: 'os', tokens: ['PlayStation 4', 'PlayStation 5', 'PlayStation Vita', 'PLAYSTATION 3'] },
  { name: 'Nintendo', vendor: 'Nintendo', tier: 'os', tokens: ['Nintendo Switch', 'Nintendo 3DS', 'Nintendo WiiU', 'Nintendo Wii'] },
  { name: 'Tizen', vendor: 'Samsung', tier: 'os', tokens: ['Tizen '] },
  // Palm's phones wrote "webOS/1.4.0", LG's TVs write "Web0S" (some "webOS"): the longer first.
  { name: 'webOS', vendor: 'Palm', tier: 'os', tokens: ['webOS/', 'hpwOS/'] },
  { name: 'webOS', vendor: 'LG', tier: 'os', tokens: ['Web0S', 'webOS', 'WebOS'] },
  { name: 'ChromeOS', vendor: 'Google', tier: 'os', tokens: ['CrOS x86_64 ', 'CrOS aarch64 ', 'CrOS armv7l '], versions: chromeOsVersions() },
  { name: 'ChromeOS', vendor: 'Google', tier: 'generic', tokens: ['CrOS '] },
  { name: 'BlackBerry OS', vendor: 'BlackBerry', tier: 'os', tokens: ['BlackBerry', 'BB10;'] },

  { name: 'Windows', vendor: 'Microsoft', tier: 'os', tokens: ['Windows NT '], versions: WINDOWS_NT.flatMap(([nt, v]) => [...END].map((e) => [nt + e, v])) },
  { name: 'Windows', vendor: 'Microsoft', tier: 'os', tokens: ['Windows 98', 'Windows 95', 'Win98', 'Win95', 'Windows ME', 'Windows 2000', 'Windows XP', 'Windows 3.1', 'Win16'] },
  // Windows CE and Windows Mobile, Microsoft's handheld systems before Windows Phone:
  // "(compatible; MSIE 6.0; Windows CE; IEMobile 7.11)", "Windows Mobile 6.5".
  { name: 'Windows Mobile', vendor: 'Microsoft', tier: 'os', tokens: ['Windows CE', 'Windows Mobile', 'WindowsMobile', 'WinCE'] },
  // "(Windows; U; ...)" of Netscape-era browsers and AIR names no version.
  { name: 'Windows', vendor: 'Microsoft', tier: 'generic', tokens: ['(Windows;', 'Windows NT', 'Win32', 'Win64', '(Windows)', 'WinNT', 'Win 9x', 'Windows-NT', '(Windows/'] },
  { name: 'iOS', vendor: 'Apple', tier: 'os', tokens: ['iPhone OS '], versions: iosVersions(), frozen: { texts: ['18_6 ', '18_7 ', '18_8 ', '18_9 '], laterFrom: 'Version/' } },
  { name: 'iPadOS', vendor: 'Apple', tier: 'os', tokens: ['CPU OS ', 'iPad OS '], versions: iosVersions(), frozen: { texts: ['18_6 ', '18_7 ', '18_8 ', '18_9 '], laterFrom: 'Version/' } },
  { name: 'macOS', vendor: 'Apple', tier: 'os', tokens: ['Mac OS X '], versions: macVersions() },
  // Apps on a Mac may name only its model identifier: "(MacBookPro8%2C1)", "(Macmini9,1)".
  { name: 'macOS', vendor: 'Apple', tier: 'generic', tokens: ['Mac OS X', 'Macintosh', 'Mac_PowerPC', 'MacBookPro', 'MacBookAir', 'Macmini', 'iMac', 'MacPro', '(Mac OS/'] },
  // The Android apps of ChromeOS report the Android release of its container (7.1.1, 9, 11
  // or 13) with the Chromebook's name as the model (devices/conventions.js): looked for only
  // after those releases' version texts (`unlessAt`).
  { name: 'Android', vendor: 'Google', tier: 'os', tokens: ['Android '], versions: androidVersions(),
    unlessAt: { versions: ['7.1', '9', '11', '13'], texts: chromebookWords.map((w) => [w, 'ChromeOS']) } },
  // Apps and their HTTP libraries write "Android/7.1.2" or "Android 9)" after their name.
  { name: 'Android', vendor: 'Google', tier: 'os', tokens: ['Android/'], versions: androidVersions() },
  // UC Browser abbreviates Android: "UCWEB/2.0 (Linux; U; Adr 4.0.4; en-US; GT-S5300)".
  { name: 'Android', vendor: 'Google', tier: 'os', tokens: ['; Adr '], versions: androidVersions() },
  { name: 'Android', vendor: 'Google', tier: 'generic', tokens: ['Android', 'android', 'Dalvik/'] },
  // Amazon's Silk runs on Fire OS, which is Android.
  { name: 'Android', vendor: 'Google', tier: 'os', tokens: [' Silk/'] },
  // Apps on Apple's systems: "App/1.0 CFNetwork/711.2.23 Darwin/14.0.0". Darwin N is
  // iOS N - 6 from Darwin 10 (iOS 4) on, up to Darwin 24 (iOS 18); Darwin 25 is iOS 26.
  // A Mac names itself: "(x86_64)", "(i386)", "(Macmini2,1)", "(MacBookPro...)".
  { name: 'iOS', vendor: 'Apple', tier: 'generic', tokens: ['Darwin/'], versions: darwinVersions(), unless: [['(x86_64)', 'macOS'], ['(i386)', 'macOS'], ['(Mac', 'macOS']] },
  { name: 'Windows', vendor: 'Microsoft', tier: 'os', tokens: ['Microsoft Windows '], versions: [['11 ', '11'], ['10 ', '10'], ['8.1 ', '8.1'], ['8 ', '8'], ['7 ', '7'], ['XP ', 'XP']] },
  { name: 'iOS', vendor: 'Apple', tier: 'os', tokens: [';iOS ', '; iOS ', '(iOS ', ' iOS/'], versions: iosDottedVersions() },
  // UC Browser writes "iPh OS 5_0_1" for the iPhone's system.
  { name: 'iOS', vendor: 'Apple', tier: 'os', tokens: ['iPh OS '], versions: iosVersions() },
  { name: 'iOS', vendor: 'Apple', tier: 'os', tokens: ['(iOS;', '; iOS;'] },
  { name: 'iOS', vendor: 'Apple', tier: 'generic', tokens: ['iPhone', 'iPod'] },
  { name: 'iPadOS', vendor: 'Apple', tier: 'generic', tokens: ['iPad'] },
  // Meta's Quest headsets run an Android-based system and say "X11; Linux x86_64; Quest".
  { name: 'Android', vendor: 'Google', tier: 'os', tokens: ['; Quest'] },
  { name: 'Symbian', vendor: 'Nokia', tier: 'os', tokens: ['SymbianOS', 'Symbian/', 'Symbian', 'SymbOS', 'Series60/', 'Series60;', 'S60/', 'S60;', 'Series 60'] },
  // Nokia's Series 40 ("Nokia305/2.0 ... Series40", "S40OviBrowser/"), Samsung's Bada
  // ("Bada/2.0"), Nokia's MeeGo ("(MeeGo; NokiaN9)") and Maemo.
  { name: 'Series 40', vendor: 'Nokia', tier: 'os', tokens: ['Series40', 'Series 40', 'S40OviBrowser'] },
  { name: 'Bada', vendor: 'Samsung', tier: 'os', tokens: ['Bada/', 'BADA '] },
  { name: 'MeeGo', vendor: 'Nokia', tier: 'os', tokens: ['MeeGo'] },
  { name: 'Maemo', vendor: 'Nokia', tier: 'os', tokens: ['Maemo'] },
  { name: 'FreeBSD', vendor: 'FreeBSD Foundation', tier: 'os', tokens: ['FreeBSD'] },

  { name: 'Linux', vendor: 'Unknown', tier: 'generic', tokens: ['Linux', 'X11;', 'Ubuntu', 'Fedora'] },
];

// sec-ch-ua-platform values (Chromium's documented list) and how their version reads.
//   windows   platform-version major 13 or more is Windows 11, 1 to 12 is Windows 10, and
//             0.1, 0.2, 0.3 are Windows 7, 8 and 8.1
//   majorMinor "15.1.0" is "15.1"
//   major     "14.0.0" is "14"
//   none      the version hint does not give a user-facing version
const hints = [
  { hint: 'Windows', name: 'Windows', vendor: 'Microsoft', version: 'windows' },
  { hint: 'macOS', name: 'macOS', vendor: 'Apple', version: 'majorMinor', majors: [10, 40] },
  { hint: 'Android', name: 'Android', vendor: 'Google', version: 'major', majors: [1, 40] },
  { hint: 'Chrome OS', name: 'ChromeOS', vendor: 'Google', version: 'none' },
  { hint: 'Chromium OS', name: 'ChromeOS', vendor: 'Google', version: 'none' },
  { hint: 'Linux', name: 'Linux', vendor: 'Unknown', version: 'none' },
  { hint: 'iOS', name: 'iOS', vendor: 'Apple', version: 'majorMinor', majors: [12, 40] },
];

module.exports = { userAgent, hints };
