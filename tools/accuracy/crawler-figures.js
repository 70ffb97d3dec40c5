#!/usr/bin/env node
'use strict';
// The crawler verdict's own figures, through the compiled hardware graph (verdict.js):
//
//   node tools/accuracy/crawler-figures.js [--percent 20]
//
//   - crawler-user-agents instances of the held-out patterns recognised by a graph built
//     without them (the figure test/js/84 floors and `npm run accuracy -- --only c` reports)
//   - every instance recognised by a graph built without any named rule: what the AI
//     tokens, tools, payloads, generic words and the rule of no person's software do alone
//   - the human reference requests (user-agents, top-user-agents) called crawlers
//   - how many rules take each CrawlerCategory
// Progress goes to stderr.

const { crawlerVerdict } = require('../knowledge/crawlers/verdict');
const { crawlerRules, heldOutPatterns, CATEGORIES } = require('../knowledge/crawlers');
const { humanUserAgents } = require('../knowledge/crawlers/human');
const table = require('../knowledge/crawlers/crawlers.json');
const packageList = require('crawler-user-agents');

function share(found, n) {
  return `${found} of ${n} (${(100 * found / n).toFixed(1)} %)`;
}

function recognised(verdict, entries) {
  let n = 0;
  let found = 0;
  for (const e of entries) for (const ua of e.instances || []) { n++; if (verdict(ua).isCrawler) found++; }
  return share(found, n);
}

function main(argv) {
  const i = argv.indexOf('--percent');
  const percent = i >= 0 ? Number(argv[i + 1]) : 20;
  const say = (m) => process.stderr.write(`crawler-figures: ${m}\n`);
  const human = new Set(table.leftOut.filter((r) => r.human).map((r) => r.pattern));
  const crawlers = packageList.filter((e) => !human.has(e.pattern));

  const held = heldOutPatterns(percent);
  say(`building a graph without ${held.size} held-out patterns`);
  const heldLine = recognised(crawlerVerdict({ excludePatterns: held }), crawlers.filter((e) => held.has(e.pattern)));
  say('building a graph without any named rule');
  const bareLine = recognised(crawlerVerdict({ excludePatterns: new Set(packageList.map((e) => e.pattern)) }), crawlers);
  say('building the shipped graph');
  const shipped = crawlerVerdict();
  const people = humanUserAgents();
  const called = people.filter((ua) => shipped(ua).isCrawler).length;

  const counts = new Map(CATEGORIES.map((c) => [c, 0]));
  const rules = crawlerRules();
  for (const r of rules) counts.set(r.category, counts.get(r.category) + 1);

  const out = [
    `held-out crawlers (${percent} %) recognised: ${heldLine}`,
    `crawlers recognised without any named rule: ${bareLine}`,
    `human reference requests called crawlers: ${share(called, people.length)}`,
    `rules per CrawlerCategory (${rules.length} rules):`,
    ...[...counts].map(([c, n]) => `  ${c.padEnd(18)} ${n}`),
  ];
  process.stdout.write(`${out.join('\n')}\n`);
}

if (require.main === module) main(process.argv.slice(2));
