'use strict';
// Turns what a server has for one request into evidence pairs for the engine: a
// User-Agent string, a WHATWG Headers, a fetch Request or a Map (normaliseInput turns
// these into the forms below), a headers object (any letter case, array values joined as HTTP joins them), a request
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
    const lower = lowerAscii(key);
    return value.join(lower === 'cookie' || lower === 'header.cookie' ? '; ' : ', ');
  }
  throw new TypeError(`evidence "${key}" must be text${allowArray ? ' or an array of text' : ''}, not ${typeName(value)}`);
}

// Cookie and query parsing follows the rules the direct addon's reader follows
// (binding/direct/evidence_reader.hpp), so both detection paths read a request alike:
// - cookies as RFC 6265 sends them: pairs split on ';', name and value split at the
//   first '=' and trimmed of spaces and tabs only, quotes and percent signs kept;
// - a query string as URLSearchParams reads it ('+' a space, percent-escapes as UTF-8
//   bytes, each invalid sequence one U+FFFD);
// - names in any letter case (ASCII folding only: no other character folds into a
//   key the engine reads); of repeated names the first wins, and an explicit
//   "cookie."/"query." key wins over both; texts cut at their first zero character.

// ASCII lower case, as the native reader folds names.
function lowerAscii(text) {
  return /[A-Z]/.test(text) ? text.replace(/[A-Z]+/g, (m) => m.toLowerCase()) : text;
}

function cutAtZero(text) {
  const zero = text.indexOf('\0');
  return zero < 0 ? text : text.slice(0, zero);
}

// Trims spaces and tabs (the whitespace of RFC 6265) from both ends.
function trimCookieSpace(text) {
  let a = 0;
  let b = text.length;
  while (a < b && (text[a] === ' ' || text[a] === '\t')) a++;
  while (b > a && (text[b - 1] === ' ' || text[b - 1] === '\t')) b--;
  return text.slice(a, b);
}

// Adds the cookies of a Cookie header value that the engine reads, to keys not set yet.
function addCookies(out, header, accepted) {
  let start = 0;
  while (start < header.length) {
    let end = header.indexOf(';', start);
    if (end < 0) end = header.length;
    const eq = header.indexOf('=', start);
    if (eq >= 0 && eq < end) {
      const name = trimCookieSpace(header.slice(start, eq));
      const key = `cookie.${lowerAscii(name)}`;
      if (name && accepted.has(key) && !Object.hasOwn(out, key)) out[key] = cutAtZero(trimCookieSpace(header.slice(eq + 1, end)));
    }
    start = end + 1;
  }
}

// Adds the parameters of a query string (without "?") that the engine reads, to keys not
// set yet.
function addQuery(out, query, accepted) {
  for (const [name, value] of new URLSearchParams(query)) {
    const key = `query.${lowerAscii(name)}`;
    if (name && accepted.has(key) && !Object.hasOwn(out, key)) out[key] = cutAtZero(value);
  }
}

// The own keys of a headers or evidence object that the engine may read, for the direct
// addon: the others (a browser sends a dozen headers the engine never reads) cost it a
// name copy and a lookup each. A key is kept when its ASCII lower case is a key the engine
// reads, the header name of one, or the Cookie header (whose cookies are read), so the
// addon reads exactly what it would read of all the keys. The answer per key text is kept
// (for a bounded number of short texts) per data set, as servers see the same names again
// and again.
const keyFilters = new WeakMap();
const KNOWN_KEYS_LIMIT = 4096;
const KNOWN_KEY_LENGTH = 64;

function keyFilterOf(accepted) {
  let filter = keyFilters.get(accepted);
  if (filter === undefined) {
    const read = new Set(['cookie', 'header.cookie']);
    for (const key of accepted) {
      read.add(key);
      if (key.startsWith('header.')) read.add(key.slice(7));
    }
    filter = { read, known: new Map() };
    keyFilters.set(accepted, filter);
  }
  return filter;
}

// Whether the data reads the key, remembered per spelling for the spellings a server
// sends again and again.
function isKeyRead(filter, key) {
  let keep = filter.known.get(key);
  if (keep === undefined) {
    keep = filter.read.has(lowerAscii(key));
    if (filter.known.size < KNOWN_KEYS_LIMIT && key.length <= KNOWN_KEY_LENGTH) filter.known.set(key, keep);
  }
  return keep;
}

function keysRead(object, accepted) {
  const filter = keyFilterOf(accepted);
  const keys = Object.keys(object);
  let kept = 0;
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    if (isKeyRead(filter, key)) keys[kept++] = key;
  }
  keys.length = kept;
  return keys;
}

// The keys of a headers or evidence object that keysRead keeps, each followed by its
// value, after `first`: [first, key, value, key, value, ...]. The values are read here,
// in the order of the keys, each once, so the direct addon takes the whole request in
// the arguments of one call instead of a property lookup per key and per value.
function pairsRead(object, accepted, first) {
  const filter = keyFilterOf(accepted);
  const keys = Object.keys(object);
  const out = [first];
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    if (isKeyRead(filter, key)) out.push(key, object[key]);
  }
  return out;
}

// True for a WHATWG Headers or a Map (of header names or evidence keys): both iterate
// their entries as [name, value] pairs and look names up with get().
function isEntries(v) {
  return typeof v.entries === 'function' && typeof v.get === 'function';
}

// A plain object of the entries of a Headers or a Map. Keys other than text are refused,
// as the keys of an object are always text.
function entriesObject(entries) {
  const out = {};
  for (const [key, value] of entries.entries()) {
    if (typeof key !== 'string') throw new TypeError(`detection input: a Map's keys must be text, not ${typeName(key)}`);
    Object.defineProperty(out, key, { value, enumerable: true, writable: true, configurable: true });
  }
  return out;
}

// What detect() and explain() take, made into one of the forms the detector reads:
//   a User-Agent string           → { 'user-agent': text }
//   a WHATWG Headers, a Map       → a headers (or evidence) object of its entries
//   a fetch Request               → { headers, url }: its headers, and its URL without the
//                                   fragment (the query string is the query evidence)
// Anything else is returned as it is, for the detector to read or refuse.
function normaliseInput(input) {
  if (typeof input === 'string') return { 'user-agent': input };
  if (input === null || typeof input !== 'object' || Array.isArray(input)) return input;
  if (isEntries(input)) return entriesObject(input);
  const { headers } = input;
  if (headers !== null && typeof headers === 'object' && typeof input.url === 'string' && isEntries(headers)) {
    const hash = input.url.indexOf('#');
    return { headers: entriesObject(headers), url: hash < 0 ? input.url : input.url.slice(0, hash) };
  }
  return input;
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
  let cookieHeader = null;
  for (const name of Object.keys(headers)) {
    const value = headers[name];
    if (value === undefined || value === null) continue;
    const lower = lowerAscii(name);
    let key;
    let prefixed = false;
    for (const p of PREFIXES) {
      if (lower.startsWith(p)) { prefixed = true; break; }
    }
    if (prefixed) key = lower.startsWith('header.') ? lower : name;
    else key = `header.${lower}`;
    const isCookie = lower === 'cookie' || lower === 'header.cookie';
    const read = lowerAscii(key);
    if (!isCookie && !accepted.has(read)) continue;
    const text = textOf(name, value, read.startsWith('header.'));
    if (isCookie) cookieHeader = text;
    if (accepted.has(read)) out[read] = text;
  }
  // Values from the Cookie header and the query string come after the explicit keys.
  if (cookieHeader !== null) addCookies(out, cookieHeader, accepted);
  if (query) addQuery(out, query, accepted);
  return out;
}

module.exports = { evidenceOf, isRequest, normaliseInput, keysRead, pairsRead, PREFIXES };
