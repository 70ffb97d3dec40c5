'use strict';
// The crawler verdict of the HardwarePlatform component's User-Agent graph, in the three
// places the hardware graph gives it:
//
//   crawlersFirst  first tier: crawler tokens, and device tokens that count only when no
//                  crawler token is in the request
//   crawlerItems   every crawler rule's tokens (tools/knowledge/crawlers), each to
//                  a Crawler profile with the rule's CrawlerName and CrawlerCategory (that of
//                  a generic word from the words of the request); a rule
//                  with `humanWith` goes on with the device tokens and the rest of the graph
//                  when one of those texts is in the request too
//   peopleItems    after every device, platform and maker tier: the words of a person's
//                  software, each to the component's Unknown profile (a person on a device
//                  the request does not name)
//   automated      what a request holding nothing of all those gets: a crawler with
//                  CrawlerName "Unknown" and CrawlerCategory "Other"
//
// `profile(reg, fields)` is the hardware graph's profile maker; the fields this module
// gives are deviceType, crawler, crawlerName and crawlerCategory.

const { matcher, continueAfter } = require('../matcher');
const { groupByAnchor } = require('../anchors');
const crawlers = require('../../knowledge/crawlers');
const { CATEGORY_WORDS } = require('../../knowledge/crawlers/categories');

const UNKNOWN = 'Unknown';
const WORD_ANCHOR = 4;

function loadRules(exclude) {
  return crawlers.crawlerRules({ excludePatterns: exclude || new Set() });
}

function crawlerProfile(reg, profile, name, category) {
  return profile(reg, { deviceType: 'Crawler', crawler: true, crawlerName: name || UNKNOWN, crawlerCategory: category || 'Other' });
}

// [token, outcome] for every crawler rule. `top` is the hardware graph's matcher; a
// request that turns out human goes on after its first tier.
function crawlerItems(reg, top, rules, profile, human = continueAfter(top, 0)) {
  const items = [];
  const byWords = categoryWords(reg, profile);
  for (const r of rules) {
    // A generic word tells that a crawler sent the request, and the words around it what for.
    let to = r.tier === 'generic' && r.category === 'Other' ? byWords : crawlerProfile(reg, profile, r.name, r.category);
    if (r.humanWith) to = matcher([{ entries: r.humanWith.map((t) => [t, human]) }], to);
    for (const t of r.tokens) items.push([t, to]);
  }
  return items;
}

// The first tier of the hardware graph: crawler and device tokens by their first bytes, so
// that ordinary requests pay one scan for both. A crawler's token must win over a device's
// wherever it stands (Googlebot-Mobile writes a Nokia's User-Agent before its own name), so
// a device token leads to a second look for crawler tokens, and only then to the device
// tokens alone. `tier(m, items)` makes a tier of `m` whose misses go on after it.
// `crawlerItems(human)` gives the crawler items, where `human` is what a rule's `humanWith`
// text leads to: the device tokens alone, then the rest of the graph. `tier(m, items,
// rare)` may choose the anchors of the tokens in `rare` rarer in people's software: the
// crawler tokens, and in the first tier the device tokens too: there every device token
// leads to the same second look, so which of them an anchor finds first does not matter.
//
// `checks` ([{tokens, earlier, unless, items, unlessItems}], optional) spare most device
// requests the second look and the checks behind their token: for a device token of
// `tokens`, one scan for an anchor of any crawler token or of the texts whose presence the
// token's outcome looks for (`earlier`, the earlier rules' tokens, and `unless`, the
// platforms of its rule's tokens) comes first. None there means no
// crawler token and none of those texts, so the device tokens are read with `items`, the
// outcomes that look for none of them; any anchor leads to the second look as before.
// `gate(texts, hit, miss, only)` builds that scan.
function crawlersFirst(top, crawlerItemsOf, deviceItems, tier, { checks = [], gate = null } = {}) {
  const deviceTokens = new Set(deviceItems.map(([t]) => t));
  // The device tokens alone keep their anchors: which of two device tokens wins
  // ("Silk-Accelerated" over "Silk/") depends on the anchor found first.
  const devicesAlone = matcher([tier(top, deviceItems)], continueAfter(top, 0));
  devicesAlone.name = 'devicesAlone';
  const crawlerItems = crawlerItemsOf(devicesAlone);
  const unlessCrawler = matcher([], devicesAlone);
  unlessCrawler.name = 'crawlerSecondLook';
  const crawlerTokens = new Set(crawlerItems.map(([t]) => t));
  unlessCrawler.tiers = [tier(unlessCrawler, crawlerItems, crawlerTokens)];
  const afterDevice = new Map();
  for (const c of checks) {
    // The same tokens and anchors as devicesAlone, so the same token is found first.
    const unchecked = matcher([tier(top, c.items)], continueAfter(top, 0));
    unchecked.name = 'devicesUnchecked';
    // An anchor of a platform alone ("Android" beside a maker's phone prefix) leads to the
    // same scan without the platforms: none of the rest there, and the tokens look for
    // their platforms only (`unlessItems`).
    let only = null;
    if (c.unless.length) {
      const platformsOnly = matcher([tier(top, c.unlessItems)], continueAfter(top, 0));
      platformsOnly.name = 'devicesUnchecked';
      only = { texts: new Set(c.unless), hit: gate([...crawlerTokens, ...c.earlier], unlessCrawler, platformsOnly) };
    }
    const first = gate([...crawlerTokens, ...c.earlier, ...c.unless], unlessCrawler, unchecked, only);
    for (const t of c.tokens) afterDevice.set(t, first);
  }
  return tier(top, [...crawlerItems, ...deviceItems.map(([t]) => [t, afterDevice.get(t) || unlessCrawler])], new Set([...crawlerTokens, ...deviceTokens]));
}

// The example requests of crawler-user-agents.
let requests = null;
function crawlerRequests() {
  if (!requests) {
    const fs = require('node:fs');
    const { packageFile } = require('../../corpus/sources');
    const list = JSON.parse(fs.readFileSync(packageFile('crawler-user-agents', 'crawler-user-agents.json'), 'utf8'));
    requests = [...new Set(list.flatMap((e) => e.instances || []))];
  }
  return requests;
}

// The CrawlerCategory of a crawler known only by a generic word, from the words of its
// request (categories.js CATEGORY_WORDS); "Other" when none is there.
const wordsMemo = new WeakMap();
function categoryWords(reg, profile) {
  if (!wordsMemo.has(reg)) {
    const entries = [];
    const seen = new Set();
    for (const g of CATEGORY_WORDS) {
      for (const w of g.words) {
        if (seen.has(w)) continue;
        seen.add(w);
        entries.push([w, crawlerProfile(reg, profile, UNKNOWN, g.category)]);
      }
    }
    // By anchors of four bytes rare in crawlers' own requests (not "http" of "http-client"),
    // in one node; an anchor found where its word is not leaves the category "Other".
    const other = crawlerProfile(reg, profile, UNKNOWN, 'Other');
    const anchored = [];
    for (const [a, list] of groupByAnchor(entries, WORD_ANCHOR, { references: crawlerRequests() })) {
      anchored.push([a, list.length === 1 && list[0][0] === a ? list[0][1] : matcher([{ entries: list }], other)]);
    }
    wordsMemo.set(reg, matcher([{ entries: anchored }], other));
  }
  return wordsMemo.get(reg);
}

function peopleItems(reg) {
  const items = [];
  const seen = new Set();
  for (const r of crawlers.peopleRules()) {
    for (const t of r.tokens) {
      if (seen.has(t)) continue;
      seen.add(t);
      items.push([t, reg.unknown]);
    }
  }
  return items;
}

function automated(reg, profile) {
  return crawlerProfile(reg, profile, UNKNOWN, 'Other');
}

module.exports = { loadRules, crawlerItems, crawlersFirst, peopleItems, automated };
