'use strict';
// Device makers and the texts that name them, as facts a reviewer can check against the
// product:
//
//   brands     the retail-brand names of the Android device list and the HardwareVendor each
//              means (one spelling per maker, the spelling the maker sells under)
//   nameBrands marketing names that carry a different brand from the list's retail brand
//   forms      how a device's form (DeviceType) follows from its list entry
//   prefixes   Build.MODEL prefixes that name the maker of codes outside the device table
//   tokens     device texts of the User-Agents of iOS, macOS, TV, console and feature-phone
//              platforms, as those platforms' makers document them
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
const forms = [
  // Names of Wear OS watches: "Galaxy Watch5", "Pixel Watch", "TicWatch Pro 3", "ZenWatch 2".
  { form: 'Wearable', test: (e) => WATCH.test(e.name), why: 'the marketing name calls it a watch' },
  // TVs, TV boxes and sticks: "Hisense Android TV", "SHIELD TV", "Chromecast Google TV",
  // "BRAVIA 4K VH2". "LeTV" is a maker (LeEco) whose phones carry its name, not a TV.
  { form: 'SmartTV', test: (e) => TV.test(e.name) && !/LeTV/.test(e.name), why: 'the marketing name calls it a TV, TV box or stick' },
  // Tablets: "Galaxy Tab S8", "Lenovo Tab M10", "IdeaTab A1000", "LIFETAB E10310",
  // "Xiaomi Pad 5", "MatePad", "MediaPad", "SHIELD Tablet", "TAB 10", "华为平板 C5" (平板 is
  // Chinese for tablet).
  { form: 'Tablet', test: (e) => isTablet(e.name), why: 'the marketing name calls it a tablet or pad' },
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

// Device texts of User-Agents outside the Android device table. `token` is a literal,
// case-sensitive text; `vendor` and `model` are null where the token does not fix them
// (another token of the request, such as a model code, may). When a request carries several
// tokens, the one listed first wins: a platform that imitates another lists first (Windows
// Phone 8.1 says "like iPhone OS", the New Nintendo 3DS "like iPhone"), a token that contains
// another stands before it ("Xbox Series X" before "Xbox"), and the maker's own TV tokens
// stand before the generic TV markers they appear with ("Web0S; Linux/SmartTV").
const tokens = [
  // Windows Phone: "Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1; Microsoft; Lumia 950)"
  // and "(Mobile; Windows Phone 8.1; Android 4.0; ARM; Trident/7.0; Touch; rv:11.0; IEMobile/
  // 11.0; NOKIA; Lumia 930) like iPhone OS 7_0_3 Mac OS X" (Microsoft's IE and Edge mobile
  // User-Agent strings); the maker stands before the Lumia model name.
  { token: 'Microsoft; Lumia', deviceType: 'SmartPhone', vendor: 'Microsoft', model: null },
  { token: 'NOKIA; Lumia', deviceType: 'SmartPhone', vendor: 'Nokia', model: null },
  { token: 'Windows Phone', deviceType: 'SmartPhone', vendor: null, model: null },
  // Nintendo: "Mozilla/5.0 (Nintendo 3DS; U; ; en) Version/1.7412.EU" and "(New Nintendo 3DS
  // like iPhone) ... NintendoBrowser/1.8" (the 3DS browser specifications on Nintendo's
  // support site), "(Nintendo WiiU) ... NX/3.0.4 NintendoBrowser/4.3" (the Wii U browser's),
  // "Opera/9.30 (Nintendo Wii; U; ; 3642; en)" (the Wii's Internet Channel, Opera's), and the
  // Switch's system applet "(Nintendo Switch; WifiWebAuthApplet) ... NintendoBrowser/5.1"
  // (no published page; the text the console sends).
  { token: 'Nintendo Switch', deviceType: 'Console', vendor: 'Nintendo', model: 'Nintendo Switch' },
  { token: 'New Nintendo 3DS', deviceType: 'Console', vendor: 'Nintendo', model: 'New Nintendo 3DS' },
  { token: 'Nintendo 3DS', deviceType: 'Console', vendor: 'Nintendo', model: 'Nintendo 3DS' },
  { token: 'Nintendo WiiU', deviceType: 'Console', vendor: 'Nintendo', model: 'Nintendo WiiU' },
  { token: 'Nintendo Wii', deviceType: 'Console', vendor: 'Nintendo', model: 'Nintendo Wii' },
  // PlayStation: the consoles' browsers send "Mozilla/5.0 (PlayStation 4 5.55)
  // AppleWebKit/601.2", "(PlayStation; PlayStation 5/2.26)", "(PlayStation Vita 3.74)" and
  // "(PLAYSTATION 3 4.88)", the console's name and its system software version (Sony
  // publishes no format page; these are the texts the consoles send).
  { token: 'PlayStation 5', deviceType: 'Console', vendor: 'Sony', model: 'PlayStation 5' },
  { token: 'PlayStation 4', deviceType: 'Console', vendor: 'Sony', model: 'PlayStation 4' },
  { token: 'PlayStation Vita', deviceType: 'Console', vendor: 'Sony', model: 'PlayStation Vita' },
  { token: 'PLAYSTATION 3', deviceType: 'Console', vendor: 'Sony', model: 'PlayStation 3' },
  // Xbox: "Mozilla/5.0 (Windows NT 10.0; Win64; x64; Xbox; Xbox One)", "(...; Xbox; Xbox
  // Series X)" (Microsoft's documented Xbox browser User-Agents) and the Xbox 360's IE
  // "(compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0; Xbox)".
  { token: 'Xbox Series X', deviceType: 'Console', vendor: 'Microsoft', model: 'Xbox Series X' },
  { token: 'Xbox One', deviceType: 'Console', vendor: 'Microsoft', model: 'Xbox One' },
  { token: 'Xbox', deviceType: 'Console', vendor: 'Microsoft', model: null },
  // Samsung TVs: Tizen TVs "Mozilla/5.0 (SMART-TV; LINUX; Tizen 6.0) ... TV Safari/537.36",
  // the older Orsay TVs "(SmartHub; SMART-TV; U; Linux/SmartTV; Maple2012)" (Samsung's
  // Smart TV developer guide, "User Agent"). "Tizen" alone is not a TV: Tizen also ran
  // Samsung phones and watches.
  { token: 'SMART-TV', deviceType: 'SmartTV', vendor: 'Samsung', model: null },
  { token: 'SmartHub', deviceType: 'SmartTV', vendor: 'Samsung', model: null },
  // LG TVs: webOS TV "Mozilla/5.0 (Web0S; Linux/SmartTV) ... WebAppManager" (LG's webOS TV
  // developer site, "User Agent Format"), the older NetCast TVs "(Linux; NetCast; U)". The
  // "Web0S" spelling with a zero is the TV's; Palm's phones said "webOS".
  { token: 'Web0S', deviceType: 'SmartTV', vendor: 'LG', model: null },
  { token: 'NetCast', deviceType: 'SmartTV', vendor: 'LG', model: null },
  // Sony TVs: Android TV BRAVIAs report "BRAVIA 4K UR2", "BRAVIA VH2" as their model (Google
  // Play's device list); the token also names them where the model code is not in the table.
  { token: 'BRAVIA', deviceType: 'SmartTV', vendor: 'Sony', model: null },
  // Chromecast: "Mozilla/5.0 (X11; Linux armv7l) ... Chrome/31.0.1650.0 Safari/537.36
  // CrKey/1.0.999999" (Google Cast developer docs).
  { token: 'CrKey/', deviceType: 'SmartTV', vendor: 'Google', model: 'Chromecast' },
  // Apple TV: tvOS has no browser; its media and system requests send the hardware
  // identifier, "AppleTV11,1/16.0", or AppleCoreMedia's "(Apple TV; U; CPU OS 11_1 like Mac OS
  // X; en_us)" (no published page; the texts the device sends, in Apple's "AppleTV<n>,<m>"
  // hardware-identifier naming).
  { token: 'AppleTV', deviceType: 'SmartTV', vendor: 'Apple', model: 'AppleTV' },
  { token: 'Apple TV', deviceType: 'SmartTV', vendor: 'Apple', model: 'AppleTV' },
  // Roku: "Roku/DVP-9.10 (519.10E04111A)" (Roku developer docs, the player's User-Agent).
  { token: 'Roku/', deviceType: 'SmartTV', vendor: 'Roku', model: null },
  // Google TV (2010 to 2013): "... Large Screen Safari/533.4 GoogleTV/b39389" (Google TV
  // web developer guide); the set-top box's maker is not in it.
  { token: 'GoogleTV', deviceType: 'SmartTV', vendor: null, model: null },
  // Generic TV markers: "Linux/SmartTV" (webOS, Orsay) and the HbbTV browser's own token,
  // "HbbTV/1.5.1 (+DRM; Samsung; SmartTV2019; ...)" (ETSI TS 102 796, the HbbTV standard,
  // which gives the maker as a later field).
  { token: 'SmartTV', deviceType: 'SmartTV', vendor: null, model: null },
  { token: 'HbbTV/', deviceType: 'SmartTV', vendor: null, model: null },
  // KaiOS phones: "Mozilla/5.0 (Mobile; LYF/F300B/...; Android; rv:48.0) Gecko/48.0
  // Firefox/48.0 KAIOS/2.5" (KaiOS developer portal); some builds write "KaiOS/". They say
  // "Android" too, so they stand before anything an Android request would match.
  { token: 'KAIOS/', deviceType: 'FeaturePhone', vendor: null, model: null },
  { token: 'KaiOS/', deviceType: 'FeaturePhone', vendor: null, model: null },
  // Java ME phones: Opera Mini on them says "Opera/9.80 (J2ME/MIDP; Opera Mini/9.80
  // (J2ME/23.377); U; en)" (Opera's Opera Mini request-header docs), and their own browsers
  // "Nokia6300/2.0 (05.00) Profile/MIDP-2.0 Configuration/CLDC-1.1" (Nokia's and the other
  // makers' documented User-Agents of Java phones, naming the MIDP profile, JSR 118, they
  // implement).
  { token: 'J2ME/MIDP', deviceType: 'FeaturePhone', vendor: null, model: null },
  { token: 'Profile/MIDP-', deviceType: 'FeaturePhone', vendor: null, model: null },
  // BlackBerry: the PlayBook's "(PlayBook; U; RIM Tablet OS 2.1.0; en-US)", the phones'
  // "Mozilla/5.0 (BlackBerry; U; BlackBerry 9900; en)" and "(BB10; Touch)" (BlackBerry's
  // developer docs, "User agent strings").
  { token: 'PlayBook', deviceType: 'Tablet', vendor: 'BlackBerry', model: 'PlayBook' },
  { token: 'BlackBerry', deviceType: 'SmartPhone', vendor: 'BlackBerry', model: null },
  { token: 'BB10;', deviceType: 'SmartPhone', vendor: 'BlackBerry', model: null },
  // Amazon: the first Kindle Fire's Build.MODEL, "(Linux; U; Android 2.3.4; en-us; Kindle
  // Fire Build/GINGERBREAD)" (the Silk developer guide's User-Agent strings), and the Kindle
  // e-readers' "(X11; U; Linux armv7l like Android; en-us) AppleWebKit/531.2+ ... Kindle/3.0+"
  // (the text their experimental browser sends). An e-reader is a hand-held reading device,
  // read as a tablet.
  { token: 'Kindle Fire', deviceType: 'Tablet', vendor: 'Amazon', model: 'Kindle Fire' },
  { token: 'Kindle/', deviceType: 'Tablet', vendor: 'Amazon', model: 'Kindle' },
  // Apple: Safari and every iOS browser put the device family first in the comment,
  // "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X)", "(iPad; CPU OS 17_4 like Mac
  // OS X)", "(iPod touch; CPU iPhone OS 15_0 like Mac OS X)", and on a Mac "(Macintosh;
  // Intel Mac OS X 10_15_7)" (WebKit's and Apple's published Safari User-Agents). The iPod
  // touch is a phone-shaped handheld: it is read as a phone.
  { token: 'iPad', deviceType: 'Tablet', vendor: 'Apple', model: 'iPad' },
  { token: 'iPod', deviceType: 'SmartPhone', vendor: 'Apple', model: 'iPod touch' },
  { token: 'iPhone', deviceType: 'SmartPhone', vendor: 'Apple', model: 'iPhone' },
  { token: 'Macintosh', deviceType: 'Desktop', vendor: 'Apple', model: 'Macintosh' },
];

module.exports = { brands, nameBrands, forms, prefixes, documentedWithoutTable, tokens };
