#!/usr/bin/env node
'use strict';
// Writes ai-robots.json, the AI crawlers and agents with what each is for, from the
// ai.robots.txt list kept outside the working tree (its robots.json, MIT):
//
//   node tools/knowledge/crawlers/make-ai-robots.js [--from dir] [--out file]
//
// Each key of the list is a User-Agent product token; its "function" field says what the
// operator uses it for. That function gives one of three categories:
//   'AI crawler'    collects pages to train or feed models (training sets, data providers)
//   'AI search'     indexes pages for an AI search product's answers
//   'AI assistant'  fetches a page when a person asks an assistant or an agent to
// The descriptions of the list are not copied; only the key and the category are kept.
// The file is committed, so a clean checkout builds without the list.

const fs = require('node:fs');
const path = require('node:path');

// Beside the checkout (../shared/data/ai-robots), or where QVX_AI_ROBOTS_DIR says.
const DEFAULT_FROM = process.env.QVX_AI_ROBOTS_DIR || path.join(__dirname, '..', '..', '..', '..', 'shared', 'data', 'ai-robots');
const OUT = path.join(__dirname, 'ai-robots.json');

// The list's function texts, each to the category it states.
const SEARCH = new Set([
  'AI Search Crawlers', 'Collects data for AI search', 'Search result generation.', 'Collects data for AI natural language search',
  'Search engine using generative AI, AI Search Assistant', 'Crawls sites to provide answers to user queries.',
  'Used to provide recommendations in Hauwei assistant and AI search services.', 'Scrapes data for search engine and LLMs.',
  'AI search, assistants and agents',
]);
const ASSISTANT = new Set([
  'AI Assistants', 'AI Agents', 'Undocumented AI Agents', 'AI Coding Agents', 'AI Learning Companion',
  'Retrieves data to provide responses to user-initiated prompts.', 'Takes action based on user prompts.',
  'Live chat support and lead generation.', 'Checks URLs on your site for SEO Writing Assistant.',
]);

// Keys whose function text is prose rather than one of the list's labels, read by hand.
const BY_KEY = {
  'Claude-SearchBot': 'AI search', // it improves the search results of the assistant
};

// Keys that take another category than AI: the operator documents a different purpose.
const NOT_AI = {
  facebookexternalhit: ['Link preview', 'Meta documents it as the fetcher of a shared link\'s title, description and image'],
  Scrapy: ['Library or tool', 'a crawling framework anyone runs; its default User-Agent names the framework, not an operator'],
};

// Keys that are robots.txt tokens only: no request carries them.
const ROBOTS_ONLY = new Set(['Google-Extended', 'Applebot-Extended', 'Webzio-Extended', 'webzio-extended']);

function categoryOf(key, entry) {
  if (NOT_AI[key]) return NOT_AI[key][0];
  if (BY_KEY[key]) return BY_KEY[key];
  const f = entry.function;
  if (SEARCH.has(f)) return 'AI search';
  if (ASSISTANT.has(f)) return 'AI assistant';
  return 'AI crawler';
}

function build(from = DEFAULT_FROM) {
  const list = JSON.parse(fs.readFileSync(path.join(from, 'robots.json'), 'utf8'));
  const readme = fs.readFileSync(path.join(from, 'README.md'), 'utf8');
  const commit = (/commit ([0-9a-f]{40})/.exec(readme) || [])[1];
  const entries = Object.keys(list).sort().map((key) => ({
    token: key, category: categoryOf(key, list[key]), ...(ROBOTS_ONLY.has(key) ? { robotsOnly: true } : {}),
  }));
  return { source: `ai.robots.txt ${commit ? commit.slice(0, 12) : 'unknown commit'} (MIT)`, entries };
}

function format(table) {
  return `{\n  "source": ${JSON.stringify(table.source)},\n  "entries": [\n${table.entries.map((e) => `    ${JSON.stringify(e)}`).join(',\n')}\n  ]\n}\n`;
}

function main(argv) {
  let from = DEFAULT_FROM;
  let out = OUT;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--from') from = argv[++i];
    else if (argv[i] === '--out') out = argv[++i];
    else { console.error(`unknown argument ${argv[i]}`); return 2; }
  }
  const table = build(from);
  fs.writeFileSync(out, format(table));
  console.log(`wrote ${out}: ${table.entries.length} tokens from ${table.source}`);
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { build, format, NOT_AI };
