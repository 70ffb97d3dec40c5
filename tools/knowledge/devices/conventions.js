'use strict';
// Naming conventions of Android model codes outside the device table, as the makers name
// their products: where a code carries one of these words, the word tells the form.
//   TVs, boxes and sticks: Android TV sets whose Build.MODEL says "TV" ("Hisense Smart TV",
//   "Konka Android TV 638", "TCL ... TV"), TV boxes ("MiBOX4", "TV BOX", "Claro STB") and
//   the generic boxes known by their SoC's or series' names (Amlogic "S905", Rockchip
//   "rk3328", the X96, H96, MXQ, T95, TX3/TX6, X88, A95X, HK1 series and Tanix, MECOOL,
//   UGOOS, Beelink, Zidoo and Magicsee boxes); sets whose code starts with "LED".
//   Chromebooks: the Android apps of ChromeOS report the Chromebook's name ("Acer
//   Chromebook 14 (CB3-431)", "Chromebox", "Chromebase", "Pixelbook").
// The words that stand inside a model code are written with the text around them in the
// User-Agent ("; X96" after the "; " before a model, " TV Build" before Build/) so that a
// word never matches inside another maker's code.

const tv = ['Android TV', 'AndroidTV', 'Google TV', '; TV ', ' TV Build', ' TV)', ' TV;', '_TV ', '_TV)', '-TV ', 'SmartTV', 'Smart TV', 'TVBOX', 'TV BOX', 'TV Box', 'TV-Box', 'TVBox',
  'MiBOX', 'MIBOX', 'Mi Box', 'MiTV', ' BOX ', ' Box ', ' BOX)', ' Box)', 'BOX Build', 'Box Build', ' STB', 'STB ', '_STB', '-STB', '; LED',
  'Stick Build', 'Dongle', '; X96', '; H96', '; MXQ', '; T95', '; TX3', '; TX6', '; X88', '; A95X', '; HK1', 'Tanix', 'MECOOL', 'UGOOS',
  'Beelink', 'Zidoo', 'Magicsee', 'Amlogic', 'rk3328', 'RK3328', 'rk3399', 'rk3229', 'S905', 'S912'];
const chromebook = ['Chromebook', 'Chromebox', 'Chromebase', 'Chromebit', 'Pixelbook'];

const androidConventions = [
  ...tv.map((token) => ({ token, deviceType: 'SmartTV' })),
  ...chromebook.map((token) => ({ token, deviceType: 'Desktop' })),
];

module.exports = { androidConventions, chromebookWords: chromebook };
