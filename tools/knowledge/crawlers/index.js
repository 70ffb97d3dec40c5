'use strict';
// The crawler tables the compiler reads, in the order the hardware graph applies them:
//
//   crawlerRules({ excludePatterns })  the crawler rules [{ name, tokens, tier, category,
//                                      pattern?, reason? }] in precedence order: 'named'
//                                      (crawlers.json, from crawler-user-agents), 'ai' (AI
//                                      product tokens of ai-robots.json the named rules do
//                                      not hold), then 'tool', 'payload' and 'generic'
//                                      (generic.js). A request holding a token of any of
//                                      them is a crawler. Named rules whose pattern is in the
//                                      excludePatterns Set are left out.
//   peopleRules()                      the words of a person's software (people.js), read
//                                      after every crawler, device, platform and maker token:
//                                      a request holding none of all those is automated
//   heldOutPatterns(percent)           the patterns set aside for measuring how the table
//                                      does on crawlers it was not written from
//   CATEGORIES                         the CrawlerCategory values a crawler may take
//
// `name` is the CrawlerName; null for payloads and generic words (CrawlerName "Unknown").
// `category` is the CrawlerCategory (categories.js). A rule with `humanWith` names a
// person's request when one of those texts is in it too. Whether a request is a crawler is
// answered by the compiled graph, not by these lists alone (tools/compiler/graphs/crawler.js
// has `classify`, which the tests use).

const table = require('./crawlers.json');
const generic = require('./generic');
const people = require('./people');
const { categoryOf, CATEGORIES, aiEntries } = require('./categories');

// AI product tokens of the list that are ordinary words or the names of people's apps
// (the editors "Code", "Cursor" and "Trae" send these as their own User-Agents), so they
// cannot name a crawler on their own; a named rule that holds them still takes the AI
// category.
const AI_NOT_TOKENS = new Map([
  ['Code', 'the editor Visual Studio Code sends "Code/1.85"'], ['Cursor', 'an editor of the same name'],
  ['Trae', 'an editor of the same name'], ['Operator', 'an ordinary word'], ['OpenAI', 'the company name, in apps of theirs a person uses'],
  ['UseAI', 'an ordinary phrase'], ['Spider', 'a phone name'], ['LCC', 'shorter than four characters'], ['YaK', 'shorter than four characters'],
  ['Devin', 'a first name'], ['opencode', 'an editor of the same name'],
]);

// Texts that make a request carrying a crawler's token a person's after all. WhatsApp's
// link-preview fetcher sends "WhatsApp/2.23.20.0 A", while the app's own requests name
// the phone ("WhatsApp/2.11.112 Android/4.2.1 Device/asus-Nexus_7"). Several crawlers share
// their name with a desktop app built on Electron, whose window shows a person a page
// ("... Notion/3.1.0 Chrome/120.0.6099.291 Electron/28.2.5 Safari/537.36"): with the
// runtime's token beside the name, the app sent it. Not so Visual Studio Code's "Code/1.":
// what reaches a site with it is the editor's agent fetching pages, as crawler-user-agents
// and ai.robots.txt list it.
const HUMAN_WITH = { WhatsApp: [' Device/', ' Electron/'], Notion: [' Electron/'], Asana: [' Electron/'] };

function crawlerRules({ excludePatterns } = {}) {
  const named = table.rules
    .filter((r) => !(excludePatterns && excludePatterns.has(r.pattern)))
    .map((r) => ({ name: r.name, tokens: [...r.tokens], tier: 'named', pattern: r.pattern, ...(HUMAN_WITH[r.name] ? { humanWith: HUMAN_WITH[r.name] } : {}) }));
  // A tool may have the token of a named rule (curl, HeadlessChrome): the named rule keeps it,
  // and the tool's rule has it only while that pattern is excluded. No token is in two rules.
  const taken = new Set(named.flatMap((r) => r.tokens));
  const rest = [];
  const ai = aiEntries.filter((e) => !e.robotsOnly && !AI_NOT_TOKENS.has(e.token))
    .map((e) => ({ name: e.token.replace(/\/[\d.]+$/, ''), tokens: [e.token], tier: 'ai', category: e.category }));
  const hand = ['tool', 'payload', 'generic'].flatMap((tier) => generic.filter((g) => g.tier === tier));
  for (const r of [...ai, ...hand]) {
    const tokens = r.tokens.filter((t) => !taken.has(t));
    for (const t of tokens) taken.add(t);
    if (tokens.length) rest.push({ ...r, tokens });
  }
  return [...named, ...rest].map((r) => ({ ...r, category: categoryOf(r) }));
}

function peopleRules() {
  return people.map((r) => ({ ...r, tokens: [...r.tokens] }));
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

module.exports = { crawlerRules, peopleRules, heldOutPatterns, fnv1a, CATEGORIES, AI_NOT_TOKENS, source: table.source };
