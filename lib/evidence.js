'use strict';
// Turns what a server has for one request into evidence pairs for the engine: a headers
// object (any letter case, array values joined as HTTP joins them), a request
// (IncomingMessage or anything with `headers` and `url`: its headers, the cookies of its
// Cookie header and the query string of its URL), or an evidence object whose keys carry
// the prefixes "header.", "cookie." and "query.". Unprefixed keys are header names.
//
// Only keys the engine reads are kept (`accepted`, a Set of lower-case "prefix.name"
// keys), so a request with thousands of unrelated headers costs one lookup per header.
// A value of a key the engine reads that is not text is refused with a TypeError naming
// the key; undefined and null values are skipped, as Node leaves absent headers.

const PREFIXES = ['header.', 'cookie.', 'query.'];

// True when the input looks like a request rather than a headers or evidence object.
function isRequest(input) {
  return input !== null && typeof input === 'object' && typeof input.headers === 'object' &&
    input.headers !== null && (typeof input.url === 'string' || typeof input.method === 'string');
}

function typeName(v) {
  if (v === null) return 'null';
  if (v === undefined) return 'undefined';
  if (Array.isArray(v)) return 'an array';
  return typeof v === 'object' ? 'an object' : `a ${typeof v}`;
}

function textOf(key, value, allowArray) {
  if (typeof value === 'string') return value;
  if (allowArray && Array.isArray(value)) {
    for (const part of value) {
      if (typeof part !== 'string') {
        throw new TypeError(`evidence "${key}" must be text or an array of text, not an array holding ${typeName(part)}`);
      }
    }
    const lower = key.toLowerCase();
    return value.join(lower === 'cookie' || lower === 'header.cookie' ? '; ' : ', ');
  }
  throw new TypeError(`evidence "${key}" must be text${allowArray ? ' or an array of text' : ''}, not ${typeName(value)}`);
}

// Adds the cookies of a Cookie header value that the engine reads.
function addCookies(out, header, accepted) {
  let start = 0;
  while (start < header.length) {
    let end = header.indexOf(';', start);
    if (end < 0) end = header.length;
    const eq = header.indexOf('=', start);
    if (eq > start && eq < end) {
      const name = header.slice(start, eq).trim();
      const key = `cookie.${name}`;
      if (accepted.has(key.toLowerCase())) out[key.toLowerCase()] = header.slice(eq + 1, end).trim();
    }
    start = end + 1;
  }
}

function decode(text) {
  const plain = text.replace(/\+/g, ' ');
  try { return decodeURIComponent(plain); } catch { return plain; }
}

// Adds the parameters of a query string (without "?") that the engine reads.
function addQuery(out, query, accepted) {
  let start = 0;
  while (start < query.length) {
    let end = query.indexOf('&', start);
    if (end < 0) end = query.length;
    let eq = query.indexOf('=', start);
    if (eq < 0 || eq > end) eq = end;
    if (eq > start) {
      const key = `query.${decode(query.slice(start, eq))}`;
      if (accepted.has(key.toLowerCase())) out[key.toLowerCase()] = decode(query.slice(eq + 1 < end ? eq + 1 : end, end));
    }
    start = end + 1;
  }
}

// The evidence of one input as a plain object of "prefix.name" keys to texts.
function evidenceOf(input, accepted) {
  if (input === null || typeof input !== 'object' || Array.isArray(input)) {
    throw new TypeError(`detection input must be a headers object, a request or an evidence object, not ${typeName(input)}`);
  }
  const out = {};
  let headers = input;
  let query = null;
  if (isRequest(input)) {
    headers = input.headers;
    const q = input.url ? input.url.indexOf('?') : -1;
    if (q >= 0) query = input.url.slice(q + 1);
  }
  for (const name of Object.keys(headers)) {
    const value = headers[name];
    if (value === undefined || value === null) continue;
    const lower = name.toLowerCase();
    let key;
    let prefixed = false;
    for (const p of PREFIXES) {
      if (lower.startsWith(p)) { prefixed = true; break; }
    }
    if (prefixed) key = lower.startsWith('header.') ? lower : name;
    else key = `header.${lower}`;
    const isCookie = lower === 'cookie' || lower === 'header.cookie';
    if (!isCookie && !accepted.has(key.toLowerCase())) continue;
    const text = textOf(name, value, key.toLowerCase().startsWith('header.'));
    if (isCookie) addCookies(out, text, accepted);
    if (accepted.has(key.toLowerCase())) out[key.toLowerCase()] = text;
  }
  if (query) addQuery(out, query, accepted);
  return out;
}

module.exports = { evidenceOf, isRequest, PREFIXES };
