'use strict';
// Models released after the device list was last compiled (2023 to 2026), as their
// makers name them: the Build.MODEL code a User-Agent and sec-ch-ua-model carry, the
// marketing name, and the form. Samsung's codes follow its documented scheme (SM-S9x1/6/8
// for the Galaxy S base, plus and Ultra models, SM-A for the A series, SM-F for foldables,
// SM-X for tablets), with the regional letters B (global), E, U and U1 (US), W (Canada),
// N (Korea) and 0 (China) where the maker sells them, Wi-Fi tablets with none; Google's
// phones report their
// marketing names.

const SAMSUNG_REGIONS = ['B', 'E', 'U', 'U1', 'W', 'N', '0'];

const samsung = [
  // [base code, name, form]
  ['SM-S911', 'Galaxy S23', 'SmartPhone'], ['SM-S916', 'Galaxy S23+', 'SmartPhone'], ['SM-S918', 'Galaxy S23 Ultra', 'SmartPhone'],
  ['SM-S711', 'Galaxy S23 FE', 'SmartPhone'],
  ['SM-S921', 'Galaxy S24', 'SmartPhone'], ['SM-S926', 'Galaxy S24+', 'SmartPhone'], ['SM-S928', 'Galaxy S24 Ultra', 'SmartPhone'],
  ['SM-S721', 'Galaxy S24 FE', 'SmartPhone'],
  ['SM-S931', 'Galaxy S25', 'SmartPhone'], ['SM-S936', 'Galaxy S25+', 'SmartPhone'], ['SM-S938', 'Galaxy S25 Ultra', 'SmartPhone'],
  ['SM-S937', 'Galaxy S25 Edge', 'SmartPhone'], ['SM-S731', 'Galaxy S25 FE', 'SmartPhone'],
  ['SM-S942', 'Galaxy S26', 'SmartPhone'], ['SM-S947', 'Galaxy S26+', 'SmartPhone'], ['SM-S948', 'Galaxy S26 Ultra', 'SmartPhone'],
  ['SM-F946', 'Galaxy Z Fold5', 'SmartPhone'], ['SM-F731', 'Galaxy Z Flip5', 'SmartPhone'],
  ['SM-F956', 'Galaxy Z Fold6', 'SmartPhone'], ['SM-F741', 'Galaxy Z Flip6', 'SmartPhone'],
  ['SM-F966', 'Galaxy Z Fold7', 'SmartPhone'], ['SM-F766', 'Galaxy Z Flip7', 'SmartPhone'], ['SM-F761', 'Galaxy Z Flip7 FE', 'SmartPhone'],
  ['SM-A146', 'Galaxy A14 5G', 'SmartPhone'], ['SM-A145', 'Galaxy A14', 'SmartPhone'],
  ['SM-A245', 'Galaxy A24', 'SmartPhone'], ['SM-A346', 'Galaxy A34 5G', 'SmartPhone'], ['SM-A546', 'Galaxy A54 5G', 'SmartPhone'],
  ['SM-A155', 'Galaxy A15', 'SmartPhone'], ['SM-A156', 'Galaxy A15 5G', 'SmartPhone'], ['SM-A256', 'Galaxy A25 5G', 'SmartPhone'],
  ['SM-A356', 'Galaxy A35 5G', 'SmartPhone'], ['SM-A556', 'Galaxy A55 5G', 'SmartPhone'],
  ['SM-A165', 'Galaxy A16', 'SmartPhone'], ['SM-A166', 'Galaxy A16 5G', 'SmartPhone'], ['SM-A266', 'Galaxy A26 5G', 'SmartPhone'],
  ['SM-A366', 'Galaxy A36 5G', 'SmartPhone'], ['SM-A566', 'Galaxy A56 5G', 'SmartPhone'],
  ['SM-A055', 'Galaxy A05', 'SmartPhone'], ['SM-A057', 'Galaxy A05s', 'SmartPhone'], ['SM-A065', 'Galaxy A06', 'SmartPhone'],
  ['SM-M146', 'Galaxy M14 5G', 'SmartPhone'], ['SM-M346', 'Galaxy M34 5G', 'SmartPhone'], ['SM-M356', 'Galaxy M35 5G', 'SmartPhone'],
  ['SM-X710', 'Galaxy Tab S9', 'Tablet'], ['SM-X716', 'Galaxy Tab S9 5G', 'Tablet'], ['SM-X810', 'Galaxy Tab S9+', 'Tablet'],
  ['SM-X816', 'Galaxy Tab S9+ 5G', 'Tablet'], ['SM-X910', 'Galaxy Tab S9 Ultra', 'Tablet'], ['SM-X916', 'Galaxy Tab S9 Ultra 5G', 'Tablet'],
  ['SM-X510', 'Galaxy Tab S9 FE', 'Tablet'], ['SM-X516', 'Galaxy Tab S9 FE 5G', 'Tablet'], ['SM-X610', 'Galaxy Tab S9 FE+', 'Tablet'],
  ['SM-X820', 'Galaxy Tab S10+', 'Tablet'], ['SM-X826', 'Galaxy Tab S10+ 5G', 'Tablet'], ['SM-X920', 'Galaxy Tab S10 Ultra', 'Tablet'],
  ['SM-X926', 'Galaxy Tab S10 Ultra 5G', 'Tablet'], ['SM-X520', 'Galaxy Tab S10 FE', 'Tablet'], ['SM-X620', 'Galaxy Tab S10 FE+', 'Tablet'],
  ['SM-X110', 'Galaxy Tab A9', 'Tablet'], ['SM-X115', 'Galaxy Tab A9 LTE', 'Tablet'], ['SM-X210', 'Galaxy Tab A9+', 'Tablet'],
  ['SM-X216', 'Galaxy Tab A9+ 5G', 'Tablet'],
];

const google = [
  ['Pixel 7a', 'SmartPhone'], ['Pixel Fold', 'SmartPhone'], ['Pixel Tablet', 'Tablet'],
  ['Pixel 8', 'SmartPhone'], ['Pixel 8 Pro', 'SmartPhone'], ['Pixel 8a', 'SmartPhone'],
  ['Pixel 9', 'SmartPhone'], ['Pixel 9 Pro', 'SmartPhone'], ['Pixel 9 Pro XL', 'SmartPhone'], ['Pixel 9 Pro Fold', 'SmartPhone'],
  ['Pixel 9a', 'SmartPhone'],
  ['Pixel 10', 'SmartPhone'], ['Pixel 10 Pro', 'SmartPhone'], ['Pixel 10 Pro XL', 'SmartPhone'], ['Pixel 10 Pro Fold', 'SmartPhone'],
];

// [code, vendor, name, form], the same shape as android-models.json.
function recentModels() {
  const out = [];
  for (const [base, name, form] of samsung) {
    // Wi-Fi tablets carry the bare code (SM-X710); their LTE and 5G models a region letter.
    if (form === 'Tablet') out.push([base, 'Samsung', name, form]);
    for (const r of SAMSUNG_REGIONS) out.push([base + r, 'Samsung', name, form]);
  }
  for (const [name, form] of google) out.push([name, 'Google', name, form]);
  return out;
}

module.exports = { recentModels };
