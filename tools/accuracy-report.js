#!/usr/bin/env node
'use strict';
// The accuracy report: this project's detection through the native module side by side
// with ua-parser-js 1.x, in one run, on the same rows, through one table of names
// (tools/accuracy/names.js). Four parts:
//   (a) the labelled validation requests kept outside the project (../shared/validation)
//   (b) the pinned top User-Agents against hand-read expectations
//   (c) crawler-user-agents instances whose patterns a data file was built without
//   (d) the corpus's held-out share, per property
//
//   node tools/accuracy-report.js [--preset Name] [--ua-only] [--only a|b|c|d[,..]]
//        [--data file.hash] [--json out.json] [--markdown] [--update-doc]
//
// --ua-only limits (d) to the User-Agent (a, b and c have no other header). --markdown
// prints the Markdown form; --update-doc writes it into docs/accuracy.md between the
// markers "<!-- figures:begin -->" and "<!-- figures:end -->", and the mapping table of
// tools/accuracy/names.js between "<!-- names:begin -->" and "<!-- names:end -->".
// Progress goes to stderr.

const fs = require('node:fs');
const path = require('node:path');
const sections = require('./accuracy/sections');
const { format, mappingMarkdown } = require('./accuracy/format');
const { projectParser, uaParserJs } = require('./accuracy/parsers');

const ROOT = path.join(__dirname, '..');
const DOC = path.join(ROOT, 'docs', 'accuracy.md');
const MARKERS = { figures: ['<!-- figures:begin -->', '<!-- figures:end -->'], names: ['<!-- names:begin -->', '<!-- names:end -->'] };

function parseArgs(argv) {
  const a = { preset: 'MaxPerformance', hints: true, only: ['a', 'b', 'c', 'd'], data: null, json: null, markdown: false, updateDoc: false };
  for (let i = 0; i < argv.length; i++) {
    const k = argv[i];
    const next = () => { if (i + 1 >= argv.length) throw new Error(`${k} needs a value`); return argv[++i]; };
    if (k === '--preset') a.preset = next();
    else if (k === '--ua-only') a.hints = false;
    else if (k === '--only') a.only = next().split(',').map((s) => s.trim());
    else if (k === '--data') a.data = path.resolve(next());
    else if (k === '--json') a.json = path.resolve(next());
    else if (k === '--markdown') a.markdown = true;
    else if (k === '--update-doc') a.updateDoc = true;
    else if (k === '--help' || k === '-h') a.help = true;
    else throw new Error(`unknown argument ${k}`);
  }
  for (const p of a.only) if (!['a', 'b', 'c', 'd'].includes(p)) throw new Error(`--only takes a, b, c, d (not ${p})`);
  return a;
}

// Replaces the text between each pair of markers: {figures: markdown, names: markdown}.
function updateDoc(blocks, doc = DOC) {
  let text = fs.readFileSync(doc, 'utf8');
  for (const [key, body] of Object.entries(blocks)) {
    const [begin, end] = MARKERS[key];
    const s = text.indexOf(begin); const e = text.indexOf(end);
    if (s < 0 || e < s) throw new Error(`${path.relative(ROOT, doc)} has no ${begin} ... ${end} markers`);
    text = `${text.slice(0, s + begin.length)}\n${body}\n${text.slice(e)}`;
  }
  fs.writeFileSync(doc, text);
}

function run(args) {
  const progress = (m) => process.stderr.write(`accuracy: ${m}\n`);
  let file = args.data;
  if (!file) {
    file = path.join(ROOT, 'data', 'default.hash');
    if (!fs.existsSync(file)) file = require('./build-default-data').buildDefaultData({ ifMissing: true });
  }
  const ours = projectParser(file, { preset: args.preset });
  const peer = uaParserJs();
  const report = {
    date: new Date().toISOString().slice(0, 10),
    preset: args.preset,
    dataFile: path.relative(ROOT, file) || file,
    peer: `ua-parser-js ${peer.version}`,
    parts: [],
  };
  const want = new Set(args.only);
  if (want.has('a')) { progress('(a) validation requests'); report.parts.push(sections.validation(ours, peer)); }
  if (want.has('b')) { progress('(b) top User-Agents'); report.parts.push(sections.topUserAgents(ours, peer)); }
  if (want.has('c')) { progress('(c) held-out crawlers'); report.parts.push(sections.heldOutCrawlers({ preset: args.preset, progress })); }
  if (want.has('d')) { progress('(d) corpus held-out share'); report.parts.push(sections.corpusHeldOut(file, { preset: args.preset, hints: args.hints, progress })); }
  return report;
}

function main(argv) {
  let args;
  try { args = parseArgs(argv); } catch (e) {
    process.stderr.write(`accuracy-report: ${e.message}\n`);
    return 2;
  }
  if (args.help) {
    process.stdout.write('usage: node tools/accuracy-report.js [--preset Name] [--ua-only] [--only a,b,c,d] [--data file] [--json out.json] [--markdown] [--update-doc]\n');
    return 0;
  }
  const report = run(args);
  for (const p of report.parts) if (p.skipped) process.stderr.write(`accuracy: (${p.id}) skipped: ${p.skipped}\n`);
  const md = format(report, { markdown: true });
  process.stdout.write(`${args.markdown ? md : format(report)}\n`);
  if (args.json) fs.writeFileSync(args.json, `${JSON.stringify(report, null, 2)}\n`);
  if (args.updateDoc) updateDoc({ figures: md, names: mappingMarkdown() });
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { run, parseArgs, updateDoc };
