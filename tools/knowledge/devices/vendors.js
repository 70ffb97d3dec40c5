'use strict';
// Device makers and the texts that name them, as facts a reviewer can check against the
// product:
//
//   brands     the retail-brand names of the Android device list and the HardwareVendor each
//              means (one spelling per maker, the spelling the maker sells under)
//   nameBrands marketing names that carry a different brand from the list's retail brand
//   forms      how a device's form (DeviceType) follows from its list entry
//   prefixes   Build.MODEL prefixes that name the maker of codes outside the device table
//
// make-android-models.js applies brands, nameBrands and forms to the device list; it checks
// each prefix against the table it writes. index.js serves all of them to the compiler.

// Retail brands of the list that are spelled differently from the maker's own spelling, or
// that are a maker's sub-brand sold under the maker's name. A brand not named here keeps its
// spelling; brands that differ only in case, accents and punctuation ("Realme"/"realme",
// "MPman"/"Mpman") collapse to one spelling: the one given here, else the spelling most
// entries carry, ties by code-point order (see brandNormaliser in make-android-models.js).
const brands = {
  LGE: 'LG', // LG Electronics: "LGE" is its Build.MANUFACTURER, devices are sold as LG
  Oppo: 'OPPO',
  Vivo: 'vivo',
  Asus: 'ASUS',
  Tecno: 'TECNO',
  'Tecno Mobile': 'TECNO',
  Itel: 'itel',
  realme: 'Realme',
  Realme: 'Realme',
  Redmi: 'Xiaomi', // Redmi is Xiaomi's line: "Redmi Note 12" is sold by Xiaomi
  POCO: 'Xiaomi', // POCO likewise ("POCO F5", Xiaomi's online line)
  // Sony Ericsson became Sony Mobile in 2012; the list gives both names to the same Xperia
  // phones (LT26i, ST27i, SGP311), so one maker stands for both.
  'Sony Ericsson': 'Sony',
  'TCT (Alcatel)': 'Alcatel', // TCL Communication's phones sold under the Alcatel name
  Blu: 'BLU',
  AllView: 'Allview',
  Infocus: 'InFocus',
  Nubia: 'nubia',
  Blackshark: 'Black Shark',
  'Verizon Wireless': 'Verizon',
  // One maker listed under two names: Walmart's onn., Indonesia's Advan, Spain's SPC.
  'Onn (Walmart)': 'onn.',
  'Advan digital': 'Advan',
  ADVAN: 'Advan',
  'SPC Mobile': 'SPC',
  'SPC Universe': 'SPC',
  'MachSpeed (Apollo Brands)': 'Mach Speed',
  'Moviltelco Trade S.L': 'Moviltelco Trade',
  // Two brands whose non-ASCII letter the list carries damaged (see DAMAGED in
  // make-android-models.js).
  'Ar\uBFEF\u00BDelik': 'Ar\u00E7elik', // Arçelik, which the list also spells "Arcelik"
  Arcelik: 'Ar\u00E7elik',
  'Gesellschaft f\uBFEF\u00BDr SMK mBH': 'Gesellschaft f\u00FCr SMK mBH',
};

// Entries whose marketing name begins with another maker's brand: realme's first phones
// ("realme 2", "realme C1", RMX18xx/RMX19xx) are listed under the retail brand Oppo, from
// which realme was spun off in 2018, but were sold as realme.
const nameBrands = [
  { brand: 'Oppo', namePrefix: 'realme', vendor: 'Realme' },
];

// A device's form from its list entry. Rules are tried in order and the first that holds
// gives the form; an entry no rule covers has form null (the request decides, e.g. Android
// Chrome's "Mobile" token). A code whose entries get different forms gets null.
const WATCH = /(^|[^A-Za-z])(Watch|WATCH)(?![a-z])|[Ss]mart[Ww]atch|ZenWatch|Tic[Ww]atch/;
const TV = /(^|[^A-Z])TV(?![a-z])|Chromecast|BRAVIA|Google TV|Android TV/;
// ASUS's "PadFone" is a phone with a tablet dock, Lenovo's "ThinkPad" a laptop line (its
// Android "ThinkPad Tablet" still reads as a tablet through its name).
const isTablet = (text) => TABLET.test(text.replace(/PadFone|ThinkPad/g, ''));
const TV_CODE = /(^|[ _-])TV(?![A-Za-z])|(Android|Google|Smart|SMART) ?TV(?![A-Za-z])/;
const TABLET = /Tab(?![a-z])|TAB(?![A-Z])|Tablet|TABLET|平板|[A-Za-z _-]Pad(?![a-zF])|(^|[^A-Z])PAD(?![A-Z])|^Pad(?![a-zF])/;
// Chromebooks run Android apps in a container whose Build.MODEL is the Chromebook's name
// ("Acer Chromebook 14 (CB3-431)", "AOpen Chromebox Mini", "Pixelbook"): laptops and desktops.
const CHROMEOS_DEVICE = /Chromebook|Chromebox|Chromebase|Chromebit|Pixelbook/;
// TV boxes and sticks by their marketing names: "FPT Play Box", "Claro STB", "AirStick 4K",
// "Dongle Q", "Mi Laser Projector" (boxes, sticks and projectors that run Android TV).
const TV_BOX = /(^|[^A-Za-z])(Box|BOX|STB|Stick|Dongle)(?![a-z])|Set-?[Tt]op|Projector/;
// E-readers and tablet lines whose names say neither "Tab" nor "Pad": Acer's Iconia,
// Motorola's Xoom, Google's Nexus 7, 9 and 10, Kobo, Barnes & Noble's Nook, tolino,
// PocketBook and Onyx BOOX readers (a hand-held reading device is read as a tablet).
const TABLET_LINE = /Iconia|Xoom|Nexus (7|9|10)(?![0-9])|Kobo|NOOK|Nook|tolino|PocketBook|BOOX|[Ee]-?[Rr]eader/;
const forms = [
  { form: 'Desktop', test: (e) => CHROMEOS_DEVICE.test(e.name) || CHROMEOS_DEVICE.test(e.code), why: 'a Chromebook, Chromebox or Chromebase running Android apps' },
  // Names of Wear OS watches: "Galaxy Watch5", "Pixel Watch", "TicWatch Pro 3", "ZenWatch 2".
  { form: 'Wearable', test: (e) => WATCH.test(e.name), why: 'the marketing name calls it a watch' },
  // TVs, TV boxes and sticks: "Hisense Android TV", "SHIELD TV", "Chromecast Google TV",
  // "BRAVIA 4K VH2". "LeTV" is a maker (LeEco) whose phones carry its name, not a TV.
  { form: 'SmartTV', test: (e) => TV.test(e.name) && !/LeTV/.test(e.name), why: 'the marketing name calls it a TV, TV box or stick' },
  // Tablets: "Galaxy Tab S8", "Lenovo Tab M10", "IdeaTab A1000", "LIFETAB E10310",
  // "Xiaomi Pad 5", "MatePad", "MediaPad", "SHIELD Tablet", "TAB 10", "华为平板 C5" (平板 is
  // Chinese for tablet).
  { form: 'Tablet', test: (e) => isTablet(e.name), why: 'the marketing name calls it a tablet or pad' },
  { form: 'SmartTV', test: (e) => TV_BOX.test(e.name), why: 'the marketing name calls it a TV box, stick or projector' },
  { form: 'Tablet', test: (e) => TABLET_LINE.test(e.name), why: 'a tablet or e-reader line' },
  // Samsung model series: SM-T (Galaxy Tab), SM-X (Galaxy Tab from 2021), SM-P (Galaxy Tab
  // and Note 10.1 with S Pen); GT-P (Galaxy Tab) and GT-N51xx/GT-N80xx (Galaxy Note 8.0/10.1).
  { form: 'Tablet', test: (e) => e.vendor === 'Samsung' && /^(SM-[TXP]\d|GT-P\d|GT-N(51|80)\d\d)/.test(e.code), why: 'a Samsung tablet series' },
  // Lenovo's tablet codes: "Lenovo TB-X606F" (Lenovo Tab), "Lenovo YT-X705F" (Yoga Tab).
  { form: 'Tablet', test: (e) => e.vendor === 'Lenovo' && /^Lenovo (TB|YT)/.test(e.code), why: 'a Lenovo tablet series' },
  // Samsung phone series: SM-S (Galaxy S from 2022), SM-G (Galaxy S and others), SM-N
  // (Galaxy Note), SM-A, SM-M, SM-E, SM-J (Galaxy A, M, F/E, J), SM-F (Galaxy Z foldables),
  // GT-I (Galaxy S to S4), GT-S (Galaxy Ace, Young and other early phones).
  { form: 'SmartPhone', test: (e) => e.vendor === 'Samsung' && /^(SM-[SGNAMEJF]\d|GT-[IS]\d)/.test(e.code), why: 'a Samsung phone series' },
  // Google's Pixel phones: "Pixel 7", "Pixel 4a (5G)", "Pixel XL" (not Pixel C, a tablet, nor
  // Pixel Slate, Pixelbook or Pixel Watch, which the rules above or none cover).
  { form: 'SmartPhone', test: (e) => e.vendor === 'Google' && /^Pixel( \d| XL$|$)/.test(e.name), why: 'a Pixel phone' },
  { form: 'Tablet', test: (e) => e.vendor === 'Google' && e.name === 'Pixel C', why: 'the Pixel C is a tablet' },
  // Sony's Xperia phones: XQ- (Xperia from 2020), SO-/SOV/SOG (the same phones for Japanese
  // carriers).
  { form: 'SmartPhone', test: (e) => e.vendor === 'Sony' && /^(XQ-|SO-|SOV|SOG)/.test(e.code) && /Xperia/.test(e.name), why: 'a Sony Xperia phone' },
  // Where the name says nothing (TVs are often listed by region, "Italy", "EU、UK、AP"), the
  // code may: "Strong 2K Android TV", "IdeaTab A2107A-F", "Mi Watch". In a code "TV" counts
  // only as a word ("Now TV Android TV 3103A"), not inside a code such as "LG-X170fTV" (a phone
  // with a TV tuner) or "W-K211-TVM".
  { form: 'Wearable', test: (e) => WATCH.test(e.code), why: 'the model code calls it a watch' },
  { form: 'SmartTV', test: (e) => TV_CODE.test(e.code), why: 'the model code calls it a TV' },
  { form: 'Tablet', test: (e) => isTablet(e.code), why: 'the model code calls it a tablet or pad' },
];

// Build.MODEL prefixes naming the maker of a code that is not in the device table, and the
// form where the prefix fixes it (null where it does not). Case-sensitive, as the codes stand
// in User-Agents and sec-ch-ua-model. Where several prefixes match a code the longest wins.
// Each is checked by make-android-models.js: at least 95 % of the table's codes with the
// prefix have its vendor (and, for a form, that form where they have one). The Amazon
// prefixes name no table codes (Fire devices are not in the list): Amazon's Fire TV device
// specifications give every Fire TV model code as AFT... ("AFTMM", "AFTKA"), and the Fire
// tablet specifications every tablet code as KF followed by letters ("KFTRWI", "KFMAWI";
// the table's "KF45" and "KF1919" are other makers' and resolve through the table).
// Left out because the check fails: "CPH" (OPPO, OnePlus and realme share it), "XT"
// (Motorola with Lenovo and others), "V2" and "V18" (vivo with others), "SC-" (Samsung for
// a Japanese carrier, and others), "TB-" (Lenovo and others), "HONOR " (the table lists those
// under Huawei), "Nexus " (several makers).
const prefixes = [
  { prefix: 'SM-', vendor: 'Samsung', form: null },
  { prefix: 'SM-T', vendor: 'Samsung', form: 'Tablet' },
  { prefix: 'SM-X', vendor: 'Samsung', form: 'Tablet' },
  { prefix: 'SM-P', vendor: 'Samsung', form: 'Tablet' },
  { prefix: 'SM-S', vendor: 'Samsung', form: 'SmartPhone' },
  { prefix: 'SM-G', vendor: 'Samsung', form: 'SmartPhone' },
  { prefix: 'SM-A', vendor: 'Samsung', form: 'SmartPhone' },
  { prefix: 'SM-N', vendor: 'Samsung', form: 'SmartPhone' },
  { prefix: 'SM-F', vendor: 'Samsung', form: 'SmartPhone' },
  { prefix: 'SM-M', vendor: 'Samsung', form: 'SmartPhone' },
  // SM-R: Samsung's watches (Gear S2 and S3 on Tizen, Galaxy Watch on Tizen and Wear OS).
  { prefix: 'SM-R', vendor: 'Samsung', form: 'Wearable' },
  { prefix: 'GT-', vendor: 'Samsung', form: null },
  { prefix: 'SCH-', vendor: 'Samsung', form: null },
  { prefix: 'SGH-', vendor: 'Samsung', form: null },
  { prefix: 'SHV-', vendor: 'Samsung', form: null },
  { prefix: 'SAMSUNG', vendor: 'Samsung', form: null },
  { prefix: 'Pixel ', vendor: 'Google', form: null },
  { prefix: 'OPPO ', vendor: 'OPPO', form: null },
  { prefix: 'CPH1', vendor: 'OPPO', form: null },
  { prefix: 'RMX', vendor: 'Realme', form: null },
  { prefix: 'vivo ', vendor: 'vivo', form: null },
  { prefix: 'V19', vendor: 'vivo', form: null },
  { prefix: 'V20', vendor: 'vivo', form: null },
  { prefix: 'V21', vendor: 'vivo', form: null },
  { prefix: 'V22', vendor: 'vivo', form: null },
  { prefix: 'moto ', vendor: 'Motorola', form: null },
  { prefix: 'Moto ', vendor: 'Motorola', form: null },
  { prefix: 'motorola ', vendor: 'Motorola', form: null },
  { prefix: 'LM-', vendor: 'LG', form: null },
  { prefix: 'LG-', vendor: 'LG', form: null },
  { prefix: 'XQ-', vendor: 'Sony', form: 'SmartPhone' },
  { prefix: 'SO-', vendor: 'Sony', form: null },
  { prefix: 'SOV', vendor: 'Sony', form: null },
  { prefix: 'SOG', vendor: 'Sony', form: null },
  { prefix: 'BRAVIA ', vendor: 'Sony', form: 'SmartTV' },
  { prefix: 'ASUS_', vendor: 'ASUS', form: null },
  { prefix: 'Nokia ', vendor: 'Nokia', form: null },
  { prefix: 'TECNO ', vendor: 'TECNO', form: null },
  { prefix: 'TECNO-', vendor: 'TECNO', form: null },
  { prefix: 'Infinix ', vendor: 'Infinix', form: null },
  { prefix: 'Infinix-', vendor: 'Infinix', form: null },
  { prefix: 'itel ', vendor: 'itel', form: null },
  { prefix: 'Redmi ', vendor: 'Xiaomi', form: null },
  { prefix: 'POCO ', vendor: 'Xiaomi', form: null },
  { prefix: 'Mi ', vendor: 'Xiaomi', form: null },
  { prefix: 'MI ', vendor: 'Xiaomi', form: null },
  { prefix: 'HUAWEI ', vendor: 'Huawei', form: null },
  { prefix: 'Lenovo ', vendor: 'Lenovo', form: null },
  { prefix: 'Lenovo TB', vendor: 'Lenovo', form: 'Tablet' },
  { prefix: 'Lenovo YT', vendor: 'Lenovo', form: 'Tablet' },
  { prefix: 'ONEPLUS ', vendor: 'OnePlus', form: null },
  { prefix: 'HTC', vendor: 'HTC', form: null },
  { prefix: 'ZTE ', vendor: 'ZTE', form: null },
  { prefix: 'ZTE_', vendor: 'ZTE', form: null },
  { prefix: 'Hisense ', vendor: 'Hisense', form: null },
  { prefix: 'ALCATEL', vendor: 'Alcatel', form: null },
  { prefix: 'Alcatel', vendor: 'Alcatel', form: null },
  { prefix: 'SH-', vendor: 'Sharp', form: null },
  { prefix: 'KYV', vendor: 'Kyocera', form: null },
  { prefix: 'AFT', vendor: 'Amazon', form: 'SmartTV' },
  ...['KFA', 'KFD', 'KFF', 'KFG', 'KFJ', 'KFK', 'KFM', 'KFO', 'KFQ', 'KFR', 'KFS', 'KFT'].map((prefix) => ({ prefix, vendor: 'Amazon', form: 'Tablet' })),
];

// Prefixes with no codes in the table; make-android-models.js accepts them without a share
// check because the vendor documents the whole code family (see the comment above).
const documentedWithoutTable = new Set(['AFT', 'KFA', 'KFD', 'KFF', 'KFG', 'KFJ', 'KFK', 'KFM', 'KFO', 'KFQ', 'KFR', 'KFS', 'KFT']);

module.exports = { brands, nameBrands, forms, prefixes, documentedWithoutTable };
