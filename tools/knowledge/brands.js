'use strict';
// Makers' names and product families as they stand in User-Agents outside a model code:
// "NOKIA; Lumia 920", "SonyEricssonK800i", "HTC_Touch_HD", "LGE; 32LD650", "SAMSUNG
// GT-I9100". The compiler adds every maker of the device table with enough models, in
// the spellings the table and the makers use (as written, upper case, capitalised; names
// of five letters or more also in lower case: "samsung", "nokia").
//
// aliases: texts that name a maker other than by its own name: product families and
// the short forms makers put in their User-Agents.

const aliases = [
  { token: 'SonyEricsson', vendor: 'Sony Ericsson' },
  { token: 'Sony Ericsson', vendor: 'Sony Ericsson' },
  { token: 'SEMC', vendor: 'Sony Ericsson' },
  { token: 'Xperia', vendor: 'Sony' },
  { token: 'Lumia', vendor: 'Nokia' },
  { token: 'Galaxy', vendor: 'Samsung' },
  { token: 'SAMSUNG', vendor: 'Samsung' },
  { token: 'SEC-SGH', vendor: 'Samsung' },
  { token: 'Redmi', vendor: 'Xiaomi' },
  { token: 'POCO', vendor: 'Xiaomi' },
  { token: 'XiaoMi', vendor: 'Xiaomi' },
  { token: 'MI PAD', vendor: 'Xiaomi' },
  // Xiaomi's TV boxes and TVs: "MiBOX4", "MIBOX3", "Mi Box S", "MiTV-AXSO0".
  { token: 'MiBOX', vendor: 'Xiaomi' },
  { token: 'MIBOX', vendor: 'Xiaomi' },
  { token: 'Mi Box', vendor: 'Xiaomi' },
  { token: 'MiTV', vendor: 'Xiaomi' },
  { token: 'Kindle', vendor: 'Amazon' },
  { token: 'BlackBerry', vendor: 'BlackBerry' },
  { token: 'PlayBook', vendor: 'BlackBerry' },
  { token: 'BB10', vendor: 'BlackBerry' },
  { token: 'iPAQ', vendor: 'HP' },
  { token: 'HPiPAQ', vendor: 'HP' },
  { token: 'TouchPad', vendor: 'HP' },
  { token: 'LGE;', vendor: 'LG' },
  { token: 'LGE ', vendor: 'LG' },
  { token: 'LG-', vendor: 'LG' },
  { token: 'LG/', vendor: 'LG' },
  { token: 'MOT-', vendor: 'Motorola' },
  { token: 'Moto ', vendor: 'Motorola' },
  { token: 'moto ', vendor: 'Motorola' },
  { token: 'SIE-', vendor: 'Siemens' },
  // TV and set-top-box makers as their HbbTV browsers name them in the HbbTV token's maker
  // field ("HbbTV/1.2.1 (;Loewe;SL300;...)", "(+DRM;Vestel;MB130;...)", ETSI TS 102 796),
  // where the device table has too few of their models to name them.
  ...[['Loewe', 'Loewe'], ['LOEWE', 'Loewe'], ['Grundig', 'Grundig'], ['GRUNDIG', 'Grundig'], ['Metz', 'Metz'], ['TechniSat', 'TechniSat'],
    ['TechniSAT', 'TechniSat'], ['Humax', 'Humax'], ['HUMAX', 'Humax'], ['Arcelik', 'Ar\u00E7elik'], ['Beko', 'Beko'], ['Hitachi', 'Hitachi'],
    ['Funai', 'Funai'], ['Sagemcom', 'Sagemcom'], ['Kathrein', 'Kathrein'], ['Konka', 'Konka'], ['KONKA', 'Konka'], ['Changhong', 'Changhong'],
    ['VIZIO', 'VIZIO'], ['Vizio', 'VIZIO'], ['Finlux', 'Finlux'], ['Nordmende', 'Nordmende']].map(([token, vendor]) => ({ token, vendor })),
  { token: 'SAGEM', vendor: 'Sagem' },
  { token: 'Sagem', vendor: 'Sagem' },
  { token: 'BenQ', vendor: 'BenQ' },
  { token: 'HTC_', vendor: 'HTC' },
  { token: 'HTC ', vendor: 'HTC' },
  { token: 'HTC-', vendor: 'HTC' },
  { token: 'HTC/', vendor: 'HTC' },
  // Windows Phone's "(...; IEMobile/9.0; HTC; Radar C110e)": the maker, then the model.
  { token: 'HTC;', vendor: 'HTC' },
  { token: 'ZTE ', vendor: 'ZTE' },
  { token: 'ZTE-', vendor: 'ZTE' },
  { token: 'ZTE_', vendor: 'ZTE' },
  { token: 'TCL ', vendor: 'TCL' },
  { token: 'BLU ', vendor: 'BLU' },
  { token: 'HONOR', vendor: 'Honor' },
  { token: 'HUAWEI', vendor: 'Huawei' },
  // Huawei's tablet lines, which HarmonyOS requests name in place of a model code.
  { token: 'MatePad', vendor: 'Huawei' },
  { token: 'MediaPad', vendor: 'Huawei' },
  { token: 'OnePlus', vendor: 'OnePlus' },
  { token: 'ONEPLUS', vendor: 'OnePlus' },
  { token: 'Pixel ', vendor: 'Google' },
  { token: 'Nexus ', vendor: 'Google' },
  { token: 'Palm', vendor: 'Palm' },
  { token: 'Danger hiptop', vendor: 'Danger' },
  { token: 'LG ', vendor: 'LG' },
  { token: 'lg-', vendor: 'LG' },
  { token: 'LGE-', vendor: 'LG' },
  // Samsung's model series: GT- (Galaxy before 2014), SGH-/SCH-/SPH- (carrier models),
  // SHV-/SHW- (Korean models), SM- (since 2014).
  { token: 'SGH-', vendor: 'Samsung' },
  { token: 'SCH-', vendor: 'Samsung' },
  { token: 'SPH-', vendor: 'Samsung' },
  { token: 'SHV-', vendor: 'Samsung' },
  { token: 'SHW-', vendor: 'Samsung' },
  { token: 'GT-I', vendor: 'Samsung' },
  { token: 'GT-S', vendor: 'Samsung' },
  { token: 'GT-N', vendor: 'Samsung' },
  { token: 'GT-P', vendor: 'Samsung' },
  { token: 'GT-C', vendor: 'Samsung' },
  { token: 'GT-E', vendor: 'Samsung' },
  { token: 'GT-B', vendor: 'Samsung' },
  { token: 'gt-', vendor: 'Samsung' },
  { token: 'sgh-', vendor: 'Samsung' },
  { token: 'htc ', vendor: 'HTC' },
];

// Browser names that hold a maker's name but run on other makers' devices too.
const notMakers = ['SamsungBrowser', 'HuaweiBrowser', 'MiuiBrowser', 'OppoBrowser', 'VivoBrowser', 'HeyTapBrowser', 'Samsung Internet'];

// The fewest models a maker of the device table needs for its name to count as a token.
const MIN_MODELS = 10;

module.exports = { aliases, notMakers, MIN_MODELS };
