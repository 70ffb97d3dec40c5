'use strict';
// The precedence of the evidence for a device's form (DeviceType), in one ordered list: the
// compiler builds the hardware graphs rule by rule in this order (the header order of the
// HardwarePlatform component follows the hint rules), and an earlier rule wins over a later
// one wherever its text stands. One exception keeps every request to one scan for all of
// them: the crawler rule and the three device rules after it are read in one scan of the
// User-Agent, where the first token found wins between a crawler's token and a device's; a
// device rule's token then looks for the earlier device rules' tokens anywhere in the
// request. Each rule gives its reason.

const formPrecedence = [
  { rule: 'formFactorsHint', headers: ['sec-ch-ua-form-factors', 'sec-ch-ua-model', 'sec-ch-ua-mobile'],
    why: 'The browser states the form itself (Sec-CH-UA-Form-Factors: Desktop, Automotive, Mobile, Tablet, XR, EInk, Watch); the model hint adds maker and model. Of several factors the most specific counts (Watch, EInk, Tablet, Mobile, Desktop); a desktop with no model hint leaves the User-Agent to name its maker (a Mac).' },
  { rule: 'modelHint', headers: ['sec-ch-ua-model', 'sec-ch-ua-mobile'],
    why: 'The model code as the device table has it, with the table\'s form; a code the table gives no form takes the mobile hint (?1 a phone, ?0 a tablet).' },
  { rule: 'crawler', headers: ['User-Agent'],
    why: 'Automated clients copy devices\' User-Agents and add their own name: the name decides (tools/knowledge/crawlers).' },
  { rule: 'device', headers: ['User-Agent'],
    why: 'A token that names the device or its maker names the hardware whatever platform it runs: Windows on an Xbox, Android on a BRAVIA or a retro handheld, Windows Phone\'s "Android" beside "Microsoft; Lumia".' },
  { rule: 'deviceClass', headers: ['User-Agent'],
    why: 'A TV platform or browser, or a smartphone platform (Windows Mobile, Symbian, Bada, Windows Phone), names the form but not the maker: the maker\'s name anywhere in the request completes it. It outranks the platform it runs on (a TV\'s Android or Linux).' },
  { rule: 'featurePhone', headers: ['User-Agent'],
    why: 'Java ME, Series 40, MAUI, KaiOS, BREW and the carrier browsers mark feature phones, and so does a maker\'s own phone prefix ("MOT-", "SonyEricsson", "Nokia6300/") where no platform is named; a smartphone platform outranks them because its phones run Java ME too, and a maker\'s prefix beside Android, Windows or an Apple platform leaves that platform to decide.' },
  { rule: 'platform', headers: ['User-Agent'],
    why: 'The platform\'s own form: iPhone, iPad and Macintosh; every desktop system (Windows of any era, X11, ChromeOS, OS/2, BeOS, Haiku, AmigaOS) is a desktop; Android follows its own rules (androidPrecedence); an app over CFNetwork is Apple\'s, a desktop when it names a Mac.' },
  { rule: 'maker', headers: ['User-Agent'],
    why: 'A maker\'s name alone tells the vendor, not the form.' },
  { rule: 'people', headers: ['User-Agent'],
    why: 'A request with no word of a person\'s software is automated (tools/knowledge/crawlers/people.js).' },
];

// Within an Android request (the platform rule's Android token).
const androidPrecedence = [
  { rule: 'modelTable', why: 'The device table\'s form of the model code (from the marketing name and the maker\'s series, vendors.js).' },
  { rule: 'namingConvention', why: 'A code outside the table named by the conventions of TVs, boxes and sticks ("... TV", "MiBOX", "STB", SoC box names) or of Chromebooks.' },
  { rule: 'vendorPrefix', why: 'A maker\'s model-code series that fixes the form (Samsung\'s SM-T, Amazon\'s AFT and KF codes).' },
  { rule: 'formToken', why: 'An explicit form token: " Mobile" (Chrome, Firefox and the stock browser on phones), "Tablet;" (Firefox on tablets).' },
  { rule: 'browserConvention', why: 'A browser that writes " Mobile" on phones leaves it out on tablets (Chrome\'s documented rule; the stock browser\'s "Safari/" with no "Mobile"). " Mobile" stands before "Safari/" wherever both are written, so one node reads this rule and the one before.' },
  { rule: 'phone', why: 'An Android request with none of these (an app\'s HTTP library): read as a phone, the form of most Android devices.' },
];

module.exports = { formPrecedence, androidPrecedence };
