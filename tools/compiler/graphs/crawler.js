'use strict';
// The crawler verdict of the HardwarePlatform component's User-Agent graph, in the three
// places the hardware graph gives it:
//
//   crawlersFirst  first tier: crawler tokens, and device tokens that count only when no
//                  crawler token is in the request
//   crawlerItems   every crawler rule's tokens (tools/knowledge/crawlers), each to
//                  a Crawler profile with the rule's CrawlerName and CrawlerCategory; a rule
//                  with `humanWith` goes on with the rest of the graph when one of those
//                  texts is in the request too
//   peopleItems    after every device, platform and maker tier: the words of a person's
//                  software, each to the component's Unknown profile (a person on a device
//                  the request does not name)
//   automated      what a request holding nothing of all those gets: a crawler with
//                  CrawlerName "Unknown" and CrawlerCategory "Other"
//
// `profile(reg, fields)` is the hardware graph's profile maker; the fields this module
// gives are deviceType, crawler, crawlerName and crawlerCategory.

const { matcher, continueAfter } = require('../matcher');
const crawlers = require('../../knowledge/crawlers');

const UNKNOWN = 'Unknown';

function loadRules(exclude) {
  return crawlers.crawlerRules({ excludePatterns: exclude || new Set() });
}

function crawlerProfile(reg, profile, name, category) {
  return profile(reg, { deviceType: 'Crawler', crawler: true, crawlerName: name || UNKNOWN, crawlerCategory: category || 'Other' });
}

// [token, outcome] for every crawler rule. `top` is the hardware graph's matcher; a
// request that turns out human goes on after its first tier.
function crawlerItems(reg, top, rules, profile) {
  const items = [];
  for (const r of rules) {
    let to = crawlerProfile(reg, profile, r.name, r.category);
    if (r.humanWith) to = matcher([{ entries: r.humanWith.map((t) => [t, continueAfter(top, 0)]) }], to);
    for (const t of r.tokens) items.push([t, to]);
  }
  return items;
}

// The first tier of the hardware graph: crawler and device tokens by their first bytes, so
// that ordinary requests pay one scan for both. A crawler's token must win over a device's
// wherever it stands (Googlebot-Mobile writes a Nokia's User-Agent before its own name), so
// a device token leads to a second look for crawler tokens, and only then to the device
// tokens alone. `tier(m, items)` makes a tier of `m` whose misses go on after it.
function crawlersFirst(top, crawlerItems, deviceItems, tier) {
  const devicesAlone = matcher([tier(top, deviceItems)], continueAfter(top, 0));
  const unlessCrawler = matcher([], devicesAlone);
  unlessCrawler.tiers = [tier(unlessCrawler, crawlerItems)];
  return tier(top, [...crawlerItems, ...deviceItems.map(([t]) => [t, unlessCrawler])]);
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
