#!/usr/bin/env node
'use strict';
// Writes crawlers.json, the named crawler rules, from the pinned crawler-user-agents package:
//
//   node tools/knowledge/crawlers/make-crawlers.js [--out file] [--quiet]
//
// Each pattern of the package (a regular expression) becomes the literal tokens it matches
// (literals.js): anchors and escapes dropped, small classes and alternations spelt out, the
// longest piece kept where a pattern has wildcards. A token is kept only when it is at least
// MIN_TOKEN characters long and occurs in no human request (human.js); every rejected token is
// printed with its reason. A token already claimed by an earlier rule stays with that rule.
// Finally every instance of the package is checked against its own rule and the hand-written
// rules of generic.js, and the ones neither matches are printed.
//
// The output is deterministic: rules in the package's order (a more specific rule moved before
// the rules its tokens contain), tokens in expansion order.

const fs = require('node:fs');
const path = require('node:path');
const { literalPieces } = require('./literals');
const { humanHit } = require('./human');
const generic = require('./generic');
const { crawlerName: corpusCrawlerName, packageFile } = require('../../corpus/sources');

const MIN_TOKEN = 4;
const MIN_PAYLOAD = MIN_TOKEN;
const OUT = path.join(__dirname, 'crawlers.json');

// Patterns of the package this project reads as people, not crawlers. Their instances are
// not expected to be matched.
const HUMAN_PATTERNS = new Map([
  ['okhttp', 'the default User-Agent of the HTTP library most Android apps are built on: the requests come from people using those apps'],
  ['AP3A\\.240617\\.008', 'an Android build number that every phone on that build sends in its WebView User-Agent'],
  ['Fluid', 'a site-specific browser for the Mac: a person reading a site in its own window'],
]);

function readPackage() {
  const read = (rel) => JSON.parse(fs.readFileSync(packageFile('crawler-user-agents', rel), 'utf8'));
  return { version: read('package.json').version, list: read('crawler-user-agents.json') };
}

// A readable name from the pattern, the way the corpus labels crawlers: escapes and anchors
// dropped, the first choice of a group or class, the text before the first wildcard. When
// that name has no capital ("claudebot" from "[cC]laude[bB]ot", "exabot") and the crawler's
// own requests spell it with capitals, the spelling they use most is taken ("ClaudeBot").
function crawlerName(pattern, instances = []) {
  const s = corpusCrawlerName(pattern);
  if (s !== s.toLowerCase()) return s;
  const counts = new Map();
  for (const ua of instances) {
    const at = ua.toLowerCase().indexOf(s);
    if (at < 0) continue;
    const spelt = ua.slice(at, at + s.length);
    if (spelt !== spelt.toLowerCase()) counts.set(spelt, (counts.get(spelt) || 0) + 1);
  }
  let best = s;
  let bestCount = 0;
  for (const [spelt, n] of [...counts].sort()) {
    if (n > bestCount) {
      best = spelt;
      bestCount = n;
    }
  }
  return best;
}

// Why a token cannot stand for a crawler, or null when it can.
// Payload texts are written by hand from the attacks they belong to and are made of signs,
// so for them only a shorter floor and the human check apply.
function rejection(token, { tier } = {}) {
  if (tier === 'payload') {
    if (token.length < MIN_PAYLOAD) return `shorter than ${MIN_PAYLOAD} characters`;
    const hit = humanHit(token);
    return hit ? `occurs in a human text (${hit.set}): ${hit.text}` : null;
  }
  if (token.length < MIN_TOKEN) return `shorter than ${MIN_TOKEN} characters`;
  // "008/" of the pattern "^008\/" is, without its anchor, the end of a build number
  // ("Opera Mini/4.4.39008/37.9178").
  if (!/[A-Za-z]/.test(token)) return 'no letter: digits and signs occur inside versions and build numbers';
  const hit = humanHit(token);
  if (hit) return `occurs in a human text (${hit.set}): ${hit.text}`;
  return null;
}

// Characters that end a name in a User-Agent.
const BOUNDARY = new Set([' ', '/', ';', ')', '(', '-', '_', ',', '.', ':', '!', '+']);

// A spelling too short or found in a human text may still name the crawler with the boundary
// character that follows it in the crawler's own requests ("Sonic" is a phone, "Sonic/" the
// crawler; "Y!J" is short, "Y!J-" is not), or, after a slash, with the version's first digit
// when `digits` (the spelling was only too short) ("BW/1"). Returns the longer spellings,
// sorted.
function extensions(spelling, instances, digits) {
  const out = new Set();
  for (const ua of instances) {
    for (let at = ua.indexOf(spelling); at >= 0; at = ua.indexOf(spelling, at + 1)) {
      const next = ua[at + spelling.length];
      if (next === undefined) continue;
      // After "name/" comes the version: its first digit may lengthen a short name, but never
      // a product token of people's browsers ("Silk/1" is the Silk browser's version 1xx).
      if (BOUNDARY.has(next) || (digits && spelling.endsWith('/') && next >= '0' && next <= '9')) out.add(spelling + next);
    }
  }
  return [...out].sort();
}

// The tokens of one pattern: per top-level alternative, the longest piece with a usable
// spelling. Returns { tokens, notes } where notes explain every spelling not taken.
function patternTokens(pattern, instances = []) {
  const notes = [];
  const tokens = [];
  for (const pieces of literalPieces(pattern)) {
    const order = pieces
      .map((p, i) => ({ p, i, len: p.tooMany ? -1 : Math.min(...p.spellings.map((s) => s.length)) }))
      .sort((a, b) => b.len - a.len || a.i - b.i);
    let taken = false;
    for (const { p } of order) {
      if (p.tooMany) {
        notes.push('a piece spells out to more than 16 literals');
        continue;
      }
      const kept = [];
      for (const s of p.spellings) {
        const why = rejection(s);
        if (!why) {
          kept.push(s);
          continue;
        }
        notes.push(`${JSON.stringify(s)}: ${why}`);
        for (const e of extensions(s, instances, s.length < MIN_TOKEN)) {
          const whyLonger = rejection(e);
          if (whyLonger) notes.push(`${JSON.stringify(e)}: ${whyLonger}`);
          else {
            kept.push(e);
            notes.push(`${JSON.stringify(e)} taken instead, as the crawler's requests spell it`);
          }
        }
      }
      if (kept.length) {
        tokens.push(...kept);
        taken = true;
        break;
      }
    }
    if (!taken && pieces.length === 0) notes.push('no literal text');
  }
  // A token holding another token of the same rule adds nothing.
  const unique = [...new Set(tokens)];
  const minimal = unique.filter((t) => !unique.some((u) => u !== t && t.includes(u)));
  return { tokens: minimal, notes };
}

function build({ log = console.log } = {}) {
  const { version, list } = readPackage();
  const rules = [];
  const owner = new Map(); // token -> pattern of the rule that has it
  const report = { rejected: [], dropped: [], human: [], unmatched: [] };
  const leftOut = []; // patterns without a rule, with the reason
  const allTokens = new Map(); // pattern -> its tokens, also those another rule claimed first

  for (const entry of list) {
    const pattern = entry.pattern;
    if (HUMAN_PATTERNS.has(pattern)) {
      report.human.push(pattern);
      leftOut.push({ pattern, human: true, reason: HUMAN_PATTERNS.get(pattern) });
      log(`pattern ${JSON.stringify(pattern)}: left out, ${HUMAN_PATTERNS.get(pattern)}`);
      continue;
    }
    const { tokens, notes } = patternTokens(pattern, entry.instances || []);
    for (const n of notes) {
      report.rejected.push({ pattern, note: n });
      log(`pattern ${JSON.stringify(pattern)}: rejected ${n}`);
    }
    allTokens.set(pattern, tokens);
    const own = [];
    for (const t of tokens) {
      if (owner.has(t)) {
        log(`pattern ${JSON.stringify(pattern)}: token ${JSON.stringify(t)} already names ${JSON.stringify(owner.get(t))}`);
        continue;
      }
      owner.set(t, pattern);
      own.push(t);
    }
    if (own.length === 0) {
      report.dropped.push(pattern);
      leftOut.push({ pattern, reason: 'no token that is long enough and never in a human request' });
      log(`pattern ${JSON.stringify(pattern)}: dropped, no usable token`);
      continue;
    }
    rules.push({ name: crawlerName(pattern, entry.instances || []), pattern, tokens: own });
  }

  const ordered = specificFirst(rules);
  // Hand-written rules must be as clean as the generated ones.
  let genericFaults = 0;
  for (const r of generic) {
    for (const t of r.tokens) {
      const why = rejection(t, r);
      if (why) {
        genericFaults++;
        log(`generic rule ${JSON.stringify(r.name)}: token ${JSON.stringify(t)} ${why}`);
      }
    }
  }

  const genericTokens = generic.flatMap((r) => r.tokens);
  let instances = 0;
  for (const entry of list) {
    if (HUMAN_PATTERNS.has(entry.pattern)) continue;
    const own = allTokens.get(entry.pattern) || [];
    for (const ua of entry.instances || []) {
      instances++;
      if (own.some((t) => ua.includes(t))) continue;
      if (genericTokens.some((t) => ua.includes(t))) continue;
      report.unmatched.push({ pattern: entry.pattern, ua });
      log(`instance not matched (${JSON.stringify(entry.pattern)}): ${ua}`);
    }
  }
  log(`${rules.length} rules from ${list.length} patterns; ${report.dropped.length} dropped, ` +
    `${report.human.length} read as human; ${report.unmatched.length} of ${instances} instances ` +
    `not matched by their own rule or a generic rule`);
  return { table: { source: `crawler-user-agents ${version} (MIT)`, rules: ordered, leftOut }, report, genericFaults };
}

// The rules in the package's order, except that a rule comes before every rule with a token
// inside one of its own ("AdsBot-Google-Mobile" before "AdsBot-Google", "Recurly Webhooks/"
// before "curl"), so that the first rule holding a token of a request is the most specific.
function specificFirst(rules) {
  const n = rules.length;
  const before = rules.map(() => []); // i -> rules that must follow i
  const waiting = new Array(n).fill(0); // rules that must precede i, not yet placed
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      if (i === j) continue;
      const inside = rules[j].tokens.some((u) => rules[i].tokens.some((t) => t !== u && t.includes(u)));
      if (inside) {
        before[i].push(j);
        waiting[j]++;
      }
    }
  }
  // Kahn's order, always taking the earliest rule of the package among those ready.
  const ready = [];
  for (let i = 0; i < n; i++) if (waiting[i] === 0) ready.push(i);
  const out = [];
  while (ready.length) {
    let k = 0;
    for (let m = 1; m < ready.length; m++) if (ready[m] < ready[k]) k = m;
    const i = ready.splice(k, 1)[0];
    out.push(rules[i]);
    for (const j of before[i]) if (--waiting[j] === 0) ready.push(j);
  }
  return out;
}

// One rule per line, so a change to the package shows as a readable diff.
function format(table) {
  const lines = table.rules.map((r) => '    ' + JSON.stringify({ name: r.name, pattern: r.pattern, tokens: r.tokens }));
  const left = table.leftOut.map((r) => '    ' + JSON.stringify(r));
  return `{\n  "source": ${JSON.stringify(table.source)},\n  "rules": [\n${lines.join(',\n')}\n  ],\n` +
    `  "leftOut": [\n${left.join(',\n')}\n  ]\n}\n`;
}

function main(argv) {
  let out = OUT;
  let quiet = false;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--out') out = argv[++i];
    else if (argv[i] === '--quiet') quiet = true;
    else {
      console.error(`unknown argument ${argv[i]}`);
      return 2;
    }
  }
  const { table, genericFaults } = build({ log: quiet ? () => {} : console.log });
  fs.writeFileSync(out, format(table));
  if (!quiet) console.log(`wrote ${out}`);
  if (genericFaults) {
    console.error(`${genericFaults} generic tokens occur in human texts`);
    return 1;
  }
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { build, format, crawlerName, patternTokens, rejection, HUMAN_PATTERNS, MIN_TOKEN, MIN_PAYLOAD };
