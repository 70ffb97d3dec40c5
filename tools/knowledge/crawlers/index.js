'use strict';
// The crawler table the compiler reads: literal tokens that name a crawler wherever they
// stand in the User-Agent. A request is a crawler when any token of any rule occurs in it;
// a browser-shaped request holding none is human.
//
//   crawlerRules({ excludePatterns })  [{ name, tokens, tier, pattern? }] in precedence order:
//                                      'named' (crawlers.json, from crawler-user-agents), then
//                                      'tool' and 'generic' (generic.js). Named rules whose
//                                      pattern is in the excludePatterns Set are left out.
//   heldOutPatterns(percent)           the patterns set aside for measuring how the table
//                                      does on crawlers it was not written from
//   isCrawlerText(ua, rules)           the plain substring check, for tests and reports
//
// `name` is the CrawlerName; null for the generic words (CrawlerName "Unknown"). A rule
// with `humanWith` names a person's request when one of those texts is in it too.

const table = require('./crawlers.json');
const generic = require('./generic');

// Texts that make a request carrying a crawler's token a person's after all: WhatsApp's
// link-preview fetcher sends "WhatsApp/2.23.20.0 A", while the app's own requests name
// the phone ("WhatsApp/2.11.112 Android/4.2.1 Device/asus-Nexus_7").
const HUMAN_WITH = { WhatsApp: [' Device/'] };

function crawlerRules({ excludePatterns } = {}) {
  const named = table.rules
    .filter((r) => !(excludePatterns && excludePatterns.has(r.pattern)))
    .map((r) => ({ name: r.name, tokens: [...r.tokens], tier: 'named', pattern: r.pattern, ...(HUMAN_WITH[r.name] ? { humanWith: HUMAN_WITH[r.name] } : {}) }));
  // A tool may have the token of a named rule (curl, HeadlessChrome): the named rule keeps it,
  // and the tool's rule has it only while that pattern is excluded. No token is in two rules.
  const taken = new Set(named.flatMap((r) => r.tokens));
  const rest = [];
  for (const r of [...generic.filter((g) => g.tier === 'tool'), ...generic.filter((g) => g.tier === 'generic')]) {
    const tokens = r.tokens.filter((t) => !taken.has(t));
    for (const t of tokens) taken.add(t);
    if (tokens.length) rest.push({ name: r.name, tokens, tier: r.tier });
  }
  return [...named, ...rest];
}

// 32-bit FNV-1a of the UTF-8 bytes of a text.
function fnv1a(text) {
  let h = 0x811c9dc5;
  for (const b of Buffer.from(text, 'utf8')) {
    h ^= b;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h;
}

// The crawler patterns whose hash falls in the first `percent` of 100 buckets: the same set
// on every run and machine, and independent of the order of the package. Patterns that gave
// no token count too (their crawlers are missed); those read as people do not.
function heldOutPatterns(percent = 20) {
  if (!(percent >= 0 && percent <= 100)) throw new RangeError(`percent must be 0 to 100, not ${percent}`);
  const out = new Set();
  const patterns = [...table.rules, ...table.leftOut.filter((r) => !r.human)].map((r) => r.pattern);
  for (const p of patterns) if (fnv1a(p) % 100 < percent) out.add(p);
  return out;
}

function isCrawlerText(ua, rules) {
  for (const r of rules) for (const t of r.tokens) if (ua.includes(t)) return true;
  return false;
}

module.exports = { crawlerRules, heldOutPatterns, isCrawlerText, fnv1a, source: table.source };
