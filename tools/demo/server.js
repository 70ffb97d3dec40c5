'use strict';
// The demo page server (npm run demo -- --serve [port]): a plain page on loopback that
// shows the visitor's own detection, asks for the client hints the data wants (Accept-CH
// through the middleware), runs the data's high-entropy-values snippet and shows the
// detection again once the hints and the snippet's cookie come back; and a form to detect
// any pasted User-Agent or set of headers. No build step and no external assets: the page,
// its script and its style are the files beside this one.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { middleware } = require('../../lib/middleware');

const MAIN = ['DeviceType', 'IsMobile', 'HardwareVendor', 'HardwareModel', 'HardwareName', 'PlatformName', 'PlatformVersion',
  'BrowserName', 'BrowserVersion', 'IsCrawler', 'CrawlerName', 'CrawlerCategory'];
const COOKIE = 'QVX_gethighentropyvalues';
const MAX_FORM = 64 * 1024;

const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
const shown = (v) => (v === null || v === undefined ? null : Array.isArray(v) ? v.join(', ') : String(v));

// The property of `result` whose name is `name` in any letter case (the data spells the
// snippet's name its own way).
function findName(result, name) {
  const lower = name.toLowerCase();
  return Object.keys(result).find((k) => k.toLowerCase() === lower) || null;
}

// The match method of a detection, from explain(): the per-component methods joined, or
// one name when they agree.
function matchMethod(detector, input) {
  let ex;
  try { ex = detector.explain(input); } catch { return null; }
  if (!ex) return null;
  if (typeof ex.method === 'string') return ex.method;
  const comps = ex.components || ex.match || null;
  if (!comps) return null;
  const list = Array.isArray(comps) ? comps : Object.entries(comps).map(([name, c]) => ({ name, ...c }));
  const methods = list.map((c) => c && (c.method || c.matchMethod)).filter(Boolean);
  const unique = [...new Set(methods.map(String))];
  if (unique.length <= 1) return unique[0] || null;
  return list.filter((c) => c && (c.method || c.matchMethod)).map((c) => `${c.name || c.component}: ${c.method || c.matchMethod}`).join(', ');
}

// The client hints and the snippet's cookie a request carried.
function evidenceSeen(detector, req) {
  const hints = {};
  for (const h of detector.hintHeaders || []) if (req.headers[h] !== undefined) hints[h] = String(req.headers[h]);
  const cookie = (req.headers.cookie || '').split(';').map((s) => s.trim()).find((s) => s.startsWith(`${COOKIE}=`));
  let highEntropy = null;
  if (cookie) {
    try { highEntropy = JSON.parse(Buffer.from(decodeURIComponent(cookie.slice(COOKIE.length + 1)), 'base64').toString('utf8')); } catch { highEntropy = 'unreadable'; }
  }
  return { hints, highEntropy };
}

// Plain JSON of one detection for the page: the main values, device id and method.
function summary(detector, result, input) {
  const values = {};
  for (const p of MAIN) if (p in result) values[p] = result[p];
  return { values, deviceId: result.deviceId, method: matchMethod(detector, input) };
}

function table(sum) {
  const rows = Object.entries(sum.values).map(([k, v]) => {
    const s = shown(v);
    return `<tr><th>${esc(k)}</th><td data-property="${esc(k)}">${s === null ? '<span class="none">no value</span>' : esc(s)}</td></tr>`;
  });
  rows.push(`<tr><th>Device id</th><td data-property="deviceId">${esc(sum.deviceId)}</td></tr>`);
  rows.push(`<tr><th>Match method</th><td data-property="method">${sum.method === null ? '<span class="none">unknown</span>' : esc(sum.method)}</td></tr>`);
  return `<table>${rows.join('')}</table>`;
}

function evidenceList(seen) {
  const items = Object.entries(seen.hints).map(([k, v]) => `<li><code>${esc(k)}: ${esc(v)}</code></li>`);
  if (seen.highEntropy) items.push(`<li><code>cookie ${COOKIE}: ${esc(typeof seen.highEntropy === 'string' ? seen.highEntropy : JSON.stringify(seen.highEntropy))}</code></li>`);
  return items.length ? `<ul class="evidence">${items.join('')}</ul>` : '<p class="none">No client hints and no high-entropy values.</p>';
}

// The evidence of a pasted text: lines "Name: value" give headers, anything else is one
// User-Agent.
function pastedHeaders(text) {
  const lines = String(text).split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
  if (!lines.length) return null;
  const headerLine = /^([A-Za-z0-9-]+):\s*(.*)$/;
  if (lines.every((l) => headerLine.test(l)) && !/^mozilla\//i.test(lines[0])) {
    const headers = {};
    for (const l of lines) {
      const [, name, value] = l.match(headerLine);
      const k = name.toLowerCase();
      headers[k] = headers[k] === undefined ? value : `${headers[k]}, ${value}`;
    }
    return headers;
  }
  return { 'user-agent': lines.join(' ') };
}

function page({ detector, sum, seen, asked, snippet, pasted, dataFile }) {
  const template = fs.readFileSync(path.join(__dirname, 'page.html'), 'utf8');
  const config = JSON.stringify({ snippet: snippet || null, cookie: COOKIE }).replace(/</g, '\\u003c');
  const pastedHtml = pasted ? `<section id="pasted"><h2>Pasted request</h2>${evidenceList({ hints: pasted.headers, highEntropy: null })}${pasted.error ? `<p class="error">${esc(pasted.error)}</p>` : table(pasted.sum)}</section>` : '';
  const fill = {
    DATA: esc(dataFile ? path.basename(dataFile) : 'the default data file'),
    FIRST: table(sum),
    FIRST_EVIDENCE: evidenceList(seen),
    ASKED: asked ? `<code>Accept-CH: ${esc(asked)}</code>` : 'nothing (the request already carries every hint the data asks for, or the data asks for none)',
    SNIPPET: snippet ? 'yes: it runs now and stores the values in the cookie <code>QVX_gethighentropyvalues</code>' : 'none for this browser',
    HINTS: esc((detector.hintHeaders || []).join(', ')),
    PASTED: pastedHtml,
    CONFIG: config,
  };
  return template.replace(/\{\{(\w+)\}\}/g, (_, k) => (k in fill ? fill[k] : ''));
}

// Returns an http.Server (not listening) serving the demo over `detector`.
function createDemoServer({ detector, dataFile = null }) {
  const mw = middleware({ detector });
  const statics = {
    '/page.js': ['page.js', 'text/javascript; charset=utf-8'],
    '/style.css': ['style.css', 'text/css; charset=utf-8'],
  };
  const send = (res, status, type, body) => {
    res.statusCode = status;
    res.setHeader('Content-Type', type);
    res.setHeader('Cache-Control', 'no-store');
    res.setHeader('X-Content-Type-Options', 'nosniff');
    res.end(body);
  };
  return http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (req.method === 'GET' && statics[url.pathname]) {
      const [file, type] = statics[url.pathname];
      send(res, 200, type, fs.readFileSync(path.join(__dirname, file)));
      return;
    }
    if (req.method === 'GET' && url.pathname === '/favicon.ico') { send(res, 204, 'text/plain', ''); return; }
    const known = (req.method === 'GET' && (url.pathname === '/' || url.pathname === '/api/detect')) || (req.method === 'POST' && url.pathname === '/paste');
    if (!known) { send(res, 404, 'text/plain; charset=utf-8', 'not found\n'); return; }
    const device = mw(req, res);
    if (device === undefined) return;
    const sum = summary(detector, device, req);
    const seen = evidenceSeen(detector, req);
    if (url.pathname === '/api/detect') {
      send(res, 200, 'application/json; charset=utf-8', JSON.stringify({ ...sum, evidence: seen }));
      return;
    }
    const snippetName = findName(device, 'JavaScriptGetHighEntropyValues');
    const snippet = snippetName && typeof device[snippetName] === 'string' && device[snippetName].trim() ? device[snippetName] : null;
    const render = (pasted) => send(res, 200, 'text/html; charset=utf-8', page({
      detector, sum, seen, asked: res.getHeader('accept-ch') || '', snippet, pasted, dataFile,
    }));
    if (req.method === 'GET') { render(null); return; }
    let body = '';
    let tooLong = false;
    req.setEncoding('utf8');
    req.on('data', (chunk) => { if (!tooLong) { body += chunk; if (body.length > MAX_FORM) tooLong = true; } });
    req.on('end', () => {
      if (tooLong) { send(res, 413, 'text/plain; charset=utf-8', 'the pasted text is too long\n'); return; }
      const headers = pastedHeaders(new URLSearchParams(body).get('evidence') || '');
      if (!headers) { render(null); return; }
      try {
        const r = detector.detect(headers);
        render({ headers, sum: summary(detector, r, headers) });
      } catch (e) {
        render({ headers, error: e.message });
      }
    });
  });
}

module.exports = { createDemoServer, pastedHeaders, findName, MAIN };
