'use strict';
// The crawler table: patterns spelt out as literal tokens, no token that a person's request
// holds, every crawler of the package still recognised, and crawlers whose pattern was set
// aside recognised by the rest of the table.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { literalPieces } = require('../../tools/knowledge/crawlers/literals');
const { build, format, patternTokens } = require('../../tools/knowledge/crawlers/make-crawlers');
const { humanHit } = require('../../tools/knowledge/crawlers/human');
const { crawlerRules, heldOutPatterns, isCrawlerText } = require('../../tools/knowledge/crawlers');
const generic = require('../../tools/knowledge/crawlers/generic');

const packageList = JSON.parse(fs.readFileSync(
  path.join(path.dirname(require.resolve('crawler-user-agents')), 'crawler-user-agents.json'), 'utf8'));
const table = require('../../tools/knowledge/crawlers/crawlers.json');
const allRules = crawlerRules();

// The rule the compiler tries first among those holding a token of the request.
const firstRule = (ua, rules) => rules.find((r) => r.tokens.some((t) => ua.includes(t)));

test('patterns become the literal texts they match', () => {
  const cases = [
    // pattern, spellings per piece of each top-level alternative
    ['[wW]get', [[['wget', 'Wget']]]],
    ['(a|b)cdef', [[['acdef', 'bcdef']]]],
    ['Ahrefs(Bot|SiteAudit)', [[['AhrefsBot', 'AhrefsSiteAudit']]]],
    ['^curl', [[['curl']]]],
    ['SSL Labs$', [[['SSL Labs']]]],
    ['Googlebot\\/', [[['Googlebot/']]]],
    ['(^| )sentry\\/', [[['sentry/', ' sentry/']]]],
    ['Fo?o', [[['Fo', 'Foo']]]],
    ['Bot{2}', [[['Bott']]]],
    ['Automaton|Newsify Feed Fetcher', [[['Automaton']], [['Newsify Feed Fetcher']]]],
    // What cannot be spelt out splits the pattern into the pieces a match must hold.
    ['ContextualBot[\\s\\S]*outcomes\\.net', [[['ContextualBot'], ['outcomes.net']]]],
    ['AdsBot-Google([^-]|$)', [[['AdsBot-Google']]]],
    ['BlogTraffic\\/\\d\\.\\d+ Feed', [[['BlogTraffic/'], ['.'], [' Feed']]]],
    ['x[a-z]yz', [[['x'], ['yz']]]],
    ['ab.cd', [[['ab'], ['cd']]]],
  ];
  for (const [pattern, want] of cases) {
    const got = literalPieces(pattern).map((alt) => alt.map((p) => p.spellings));
    assert.deepEqual(got, want, pattern);
  }
  // More than 16 spellings: the piece is given up, not cut short.
  const wide = literalPieces('[ab][cd][ef][gh][ij]');
  assert.equal(wide[0][0].tooMany, true);
  assert.deepEqual(patternTokens('[ab][cd][ef][gh][ij]').tokens, []);
  // A token holding another token of its rule adds nothing; the longest piece is kept.
  assert.deepEqual(patternTokens('(^| )sentry\\/').tokens, ['sentry/']);
  assert.deepEqual(patternTokens('Current[\\s\\S]*RSS Reader').tokens, ['RSS Reader']);
});

test('the committed table is what the generator writes from the pinned package', () => {
  const { table: fresh } = build({ log: () => {} });
  const file = fs.readFileSync(path.join(__dirname, '../../tools/knowledge/crawlers/crawlers.json'), 'utf8');
  assert.equal(format(fresh), file, 'run node tools/knowledge/crawlers/make-crawlers.js');
  assert.match(table.source, /^crawler-user-agents \d+\.\d+\.\d+ \(MIT\)$/);
});

test('no token of any rule is shorter than 4 characters or occurs in a human request', () => {
  const faults = [];
  for (const r of allRules) {
    for (const t of r.tokens) {
      if (t.length < 4) faults.push(`${r.tier} ${r.name}: ${JSON.stringify(t)} is short`);
      const hit = humanHit(t);
      if (hit) faults.push(`${r.tier} ${r.name}: ${JSON.stringify(t)} in ${hit.set}: ${hit.text}`);
    }
  }
  assert.deepEqual(faults, []);
  assert.deepEqual([...new Set(allRules.map((r) => r.tier))], ['named', 'tool', 'generic']);
  for (const r of allRules) assert.equal(r.name === null, r.tier === 'generic', JSON.stringify(r));
});

test('people whose devices, browsers or apps carry crawler-like words stay human', () => {
  const android = (model, tail = 'Chrome/120.0.0.0 Mobile Safari/537.36') =>
    `Mozilla/5.0 (Linux; Android 11; ${model}) AppleWebKit/537.36 (KHTML, like Gecko) ${tail}`;
  const people = [
    android('CUBOT X30'), android('Cubot Note 20'), android('ID bot 53'), android('C Bot Tab 100'),
    android('RobotPad-A1'), android('M_bot_tab_1150'), android('XBot Junior'), android('Spider_A10 Build/PPR1'),
    android('2K Smart Monitor'), android('Forward Ruby'), android('MTN Sm@rt L840'),
    android('SM-A546B', 'SamsungBrowser/25.0 Chrome/121.0.0.0 Mobile Safari/537.36'),
    android('K', 'Chrome/150.0.0.0 Mobile Safari/537.36 (Ecosia android@150.0.0.0)'),
    android('V1990A', 'Chrome/70.0.3538.80 Mobile Safari/537.36 SogouMobileBrowser/5.28.8'),
    'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15 Fluid/2.1.4',
    // The Silk browser, whose token an old crawler's pattern "^Silk\/" would claim.
    'Mozilla/5.0 (Linux; Android 9; KFTRWI) AppleWebKit/537.36 (KHTML, like Gecko) Silk/124.4.1 like Chrome/124.0.6367.219 Safari/537.36',
    // A WebView on the Android build a scraper's pattern names.
    'Mozilla/5.0 (Linux; Android 15; CPH2557 Build/AP3A.240617.008; wv) AppleWebKit/537.36 (KHTML, like Gecko) Version/4.0 Chrome/142.0.7444.142 Mobile Safari/537.36 Instagram 406.0.0.58.159 Android (35/15; 480dpi; 1080x2400; OPPO; CPH2557; OP573DL1; mt6833; en_MY; 822918295)',
    'Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR 3.5.30729; Media Center PC 6.0)',
    'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 [FBAN/FBIOS;FBAV/450.0.0.38.108;FBDV/iPhone14,5;FBMD/iPhone;FBSN/iOS;FBSV/17.4;FBLC/en_US]',
    'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) GSA/312.0.622491077 Mobile/15E148 Safari/604.1',
    'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) discord/1.0.9035 Chrome/120.0.6099.291 Electron/28.2.10 Safari/537.36',
    // The HTTP stacks of apps on people's phones.
    'okhttp/4.12.0', 'Dalvik/2.1.0 (Linux; U; Android 13; SM-A546B Build/TP1A.220624.014)',
    'MyApp/3.2 CFNetwork/1494.0.7 Darwin/23.4.0', 'Dart/3.3 (dart:io)',
  ];
  for (const ua of people) assert.equal(firstRule(ua, allRules), undefined, ua);
});

test('crawlers are named by the most specific rule, tools and generic words after', () => {
  const cases = [
    ['Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)', 'named', 'Googlebot'],
    ['Mozilla/5.0 (Linux; Android 5.0; SM-G900P Build/LRX21T) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/99.0.4844.84 Mobile Safari/537.36 (compatible; AdsBot-Google-Mobile; +http://www.google.com/mobile/adsbot.html)', 'named', 'AdsBot-Google-Mobile'],
    ['curl/8.5.0', 'named', 'curl'],
    ['Wget/1.21.4', 'named', 'Wget'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0.0.0 Safari/537.36', 'named', 'HeadlessChrome'],
    ['PostmanRuntime/7.36.0', 'tool', 'PostmanRuntime'],
    ['Deno/1.40.0', 'tool', 'Deno'],
    ['undici', 'tool', 'undici'],
    ['Mozilla/5.0 (compatible; Zorgbot/0.3)', 'generic', null],
    ['ExampleFetcher/1.0', 'generic', null],
    ['Mozilla/5.0 (compatible; Quux/1.0; +https://quux.example/about)', 'generic', null],
  ];
  for (const [ua, tier, name] of cases) {
    const r = firstRule(ua, allRules);
    assert.ok(r, ua);
    assert.deepEqual([r.tier, r.name], [tier, name], ua);
  }
});

test('every crawler of the package is recognised, but those read as people', () => {
  const left = new Map(table.leftOut.map((r) => [r.pattern, r]));
  const missed = [];
  for (const entry of packageList) {
    for (const ua of entry.instances || []) {
      const found = isCrawlerText(ua, allRules);
      const l = left.get(entry.pattern);
      if (l && l.human) assert.equal(found, false, `${entry.pattern} is read as people: ${ua}`);
      else if (!found) missed.push(`${entry.pattern}: ${ua}`);
    }
  }
  // Patterns with no usable token whose requests no other rule catches either.
  assert.deepEqual(missed, ['Viber: Viber', 'ds9: ds9 2.004.ec2']);
});

test('crawlers whose patterns are held out are recognised by the rest of the table', () => {
  const held = heldOutPatterns(20);
  assert.deepEqual(heldOutPatterns(20), held);
  assert.equal(heldOutPatterns(0).size, 0);
  assert.equal(heldOutPatterns(100).size, table.rules.length + table.leftOut.filter((r) => !r.human).length);
  for (const p of heldOutPatterns(10)) assert.ok(held.has(p));
  assert.ok(held.size > 0.15 * table.rules.length && held.size < 0.25 * table.rules.length, `${held.size}`);

  const rules = crawlerRules({ excludePatterns: held });
  assert.ok(rules.every((r) => !held.has(r.pattern)));
  // One rule per token, whatever is excluded; a tool takes over its named rule's token.
  for (const set of [allRules, rules]) {
    const tokens = set.flatMap((r) => r.tokens);
    assert.equal(new Set(tokens).size, tokens.length);
  }
  const toolTokens = new Set(generic.filter((r) => r.tier === 'tool').flatMap((r) => r.tokens));
  let takenOver = 0;
  for (const r of allRules) {
    if (r.tier !== 'named' || !held.has(r.pattern)) continue;
    for (const t of r.tokens.filter((x) => toolTokens.has(x))) {
      assert.equal(firstRule(t, rules).tier, 'tool', t);
      takenOver++;
    }
  }
  assert.ok(takenOver > 0);
  let n = 0;
  let found = 0;
  for (const entry of packageList) {
    if (!held.has(entry.pattern)) continue;
    for (const ua of entry.instances || []) {
      n++;
      if (isCrawlerText(ua, rules)) found++;
    }
  }
  const share = found / n;
  console.log(`held-out crawlers recognised: ${found} of ${n} (${(100 * share).toFixed(1)}%) from ${held.size} patterns`);
  // The goal is 95 %; crawlers whose User-Agent is a bare product name ("Disqus/1.0") can
  // only be recognised by that name, see docs/crawlers.md. This floor keeps the figure from
  // sliding back.
  assert.ok(share >= 0.85, `${(100 * share).toFixed(1)}%`);
});
