'use strict';
// Prints the results of the report's parts as compact text tables or as Markdown (the
// figures section of docs/accuracy.md, which --update-doc rewrites between its markers).

const pct = (n, d) => (d ? `${((100 * n) / d).toFixed(1)}%` : '–');
const cell = (m, side) => (m[side] ? `${pct(m[side].correct, m.total)} (${m[side].correct}/${m.total})` : '–');

// "≥ peer: reached", "≤ 1%: NOT reached", or '' for a metric without a target.
function targetCell(m) {
  const t = m.target;
  if (!t || !m.total) return '';
  const share = m.ours.correct / m.total;
  let text; let ok;
  if (t.atLeastPeer) { text = '≥ peer'; ok = m.ours.correct >= m.peer.correct; } else if (t.atMost !== undefined) {
    text = `≤ ${+(t.atMost * 100).toFixed(1)}%`; ok = share <= t.atMost;
  } else { text = t.atLeast === 1 ? 'all' : `≥ ${+(t.atLeast * 100).toFixed(1)}%`; ok = share >= t.atLeast; }
  return `${text}: ${ok ? 'reached' : 'NOT reached'}`;
}

function tableRows(part) {
  return part.rows.map((m) => [m.metric, cell(m, 'ours'), m.peer ? cell(m, 'peer') : '–', targetCell(m), m.rowSet]);
}

function textTable(header, rows) {
  const w = header.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
  const line = (r) => r.map((c, i) => String(c).padEnd(w[i])).join('  ').trimEnd();
  return [line(header), line(w.map((n) => '-'.repeat(n))), ...rows.map(line)].join('\n');
}

function mdTable(header, rows) {
  const esc = (s) => String(s).replace(/\|/g, '\\|');
  return [`| ${header.join(' | ')} |`, `|${header.map(() => '---').join('|')}|`, ...rows.map((r) => `| ${r.map(esc).join(' | ')} |`)].join('\n');
}

const HEADER = (peer) => ['metric', 'this project', peer, 'target', 'rows'];

function misses(part, markdown) {
  const out = [];
  if (part.id === 'b' && part.misses.length) {
    out.push('', `Misses of this project (${part.misses.length}):`);
    if (markdown) out.push('');
    const rows = part.misses.map((m) => [m.index, m.field, m.expected, m.detected === null ? '(none)' : m.detected, m.userAgent]);
    out.push(markdown ? mdTable(['#', 'field', 'expected', 'detected', 'User-Agent'], rows.map((r) => [...r.slice(0, 4), `\`${r[4]}\``]))
      : rows.map((r) => `  #${r[0]} ${r[1]}: expected ${r[2]}, detected ${r[3]}  ${r[4]}`).join('\n'));
  }
  // The validation misses stay out of the Markdown (the documentation): the set is for
  // measuring, and a list of its rows in the project invites fitting rules to them.
  if (part.id === 'a' && part.misses && !markdown) {
    const h = part.misses.humansCalledCrawlers.slice(0, 20); const c = part.misses.crawlersMissed.slice(0, 20);
    const names = part.misses.humansCalledCrawlersByName.slice(0, 15);
    if (names.length) out.push('', `Human requests called crawlers, by the CrawlerName given: ${names.map(([n, k]) => `${n} ${k}`).join(', ')}`);
    if (h.length) out.push('', `Human requests called crawlers (first ${h.length} of ${part.misses.humansCalledCrawlers.length}):`, ...(markdown ? [''] : []), ...h.map((u) => `  ${markdown ? '- `' : ''}${u}${markdown ? '`' : ''}`));
    if (c.length) out.push('', `Crawlers not recognised (first ${c.length} of ${part.misses.crawlersMissed.length}):`, ...(markdown ? [''] : []), ...c.map((u) => `  ${markdown ? '- `' : ''}${u}${markdown ? '`' : ''}`));
  }
  if (part.id === 'c' && part.misses && part.misses.length) {
    const c = part.misses.slice(0, 20);
    out.push('', `Held-out instances not recognised (first ${c.length} of ${part.misses.length}):`, ...(markdown ? [''] : []), ...c.map((u) => `  ${markdown ? '- `' : ''}${u}${markdown ? '`' : ''}`));
  }
  if (part.id === 'd') {
    const worst = part.rows.filter((r) => r.confusions && r.confusions.length).sort((a, b) => a.ours.correct / a.total - b.ours.correct / b.total).slice(0, 3);
    if (worst.length) {
      out.push('', 'Most frequent confusions of the weakest properties (label -> detected: count):');
      if (markdown) out.push('');
      for (const r of worst) out.push(`  ${markdown ? '- ' : ''}${r.metric}: ${r.confusions.map(([k, n]) => `${k}: ${n}`).join('; ')}`);
    }
  }
  return out;
}

// The DeviceType confusion table: a row per labelled class, a column per answer, each
// cell "this project / peer" (rows and answers with no count left out).
function confusionTable(c, peerName, markdown) {
  const labels = c.classes.filter((k) => c.totals[k]);
  const answers = c.classes.filter((k) => labels.some((l) => (c.ours[l] || {})[k] || (c.peer[l] || {})[k]));
  const rows = labels.map((l) => {
    const right = `${(c.ours[l] || {})[l] || 0} / ${(c.peer[l] || {})[l] || 0}`;
    return [`${l} (${c.totals[l]})`, ...answers.map((a) => {
      const o = (c.ours[l] || {})[a] || 0; const p = (c.peer[l] || {})[a] || 0;
      return o || p ? `${o} / ${p}` : '';
    }), right];
  });
  const header = ['label (rows) \\ answer', ...answers, 'right'];
  const title = `DeviceType per labelled class (rows answered so: this project / ${peerName}; "none" is no answer):`;
  return ['', title, ...(markdown ? [''] : []), markdown ? mdTable(header, rows) : textTable(header, rows)];
}

function format(report, { markdown = false } = {}) {
  const out = [];
  const head = `Measured ${report.date} through the module (${report.preset}) on ${report.dataFile}; ${report.peer} in the same run.`;
  out.push(markdown ? `_${head}_` : head);
  for (const part of report.parts) {
    out.push('', markdown ? `### (${part.id}) ${part.title}` : `(${part.id}) ${part.title}`);
    if (part.skipped) { out.push(`${markdown ? '' : '  '}skipped: ${part.skipped}`); continue; }
    out.push('');
    const rows = tableRows(part);
    out.push(markdown ? mdTable(HEADER(report.peer), rows) : textTable(HEADER(report.peer), rows));
    if (markdown) out.push('');
    for (const n of part.notes) out.push(`${markdown ? '' : '  '}${n}`);
    if (part.confusion) out.push(...confusionTable(part.confusion, report.peer, markdown));
    out.push(...misses(part, markdown));
  }
  return out.join('\n');
}

// The mapping table of names.js as Markdown, for docs/accuracy.md.
function mappingMarkdown() {
  const names = require('./names');
  const rows = names.mappingRows().map(([kind, c, aliases]) => [kind, c, aliases.map((a) => `"${a}"`).join(', ')]);
  const types = Object.entries(names.UAP_JS_TYPES).map(([k, v]) => `"${k}" → ${v}`).join(', ');
  const fams = names.LABEL_DEVICE_FAMILIES.map(([re, t]) => `\`${re.source}\` → ${t}`).join('; ');
  return [
    mdTable(['kind', 'canonical', 'also written'], rows),
    '',
    `Canonical names with no other spelling: browsers ${Object.keys(names.BROWSERS).filter((k) => !names.BROWSERS[k].length).join(', ')}; `
      + `platforms ${Object.keys(names.PLATFORMS).filter((k) => !names.PLATFORMS[k].length).join(', ')}; `
      + `makers ${Object.keys(names.VENDORS).filter((k) => !names.VENDORS[k].length).join(', ')}.`,
    '',
    `Device types are this project's values (${names.DEVICE_TYPES.join(', ')}). ua-parser-js types: ${types}; no type → Desktop; "embedded" → no canonical type.`,
    '',
    `Validation device families that name a form (the rest leave the row out of DeviceType): ${fams}.`,
  ].join('\n');
}

module.exports = { format, mappingMarkdown };
