'use strict';
// The device tables as the compiler reads them:
//   androidModels()    [{ code, vendor, name, form }]: Android model codes (Build.MODEL, as in
//                      User-Agents and sec-ch-ua-model), sorted by code; name and form may
//                      be null
//   vendorPrefixes()   [{ prefix, vendor, form }]: model-code prefixes naming the maker of
//                      codes outside the table, longest first; form may be null
//   deviceTokens()     [{ token, rule, deviceType, vendor, model }]: device texts of
//                      User-Agents (tokens.js), each under its rule of formPrecedence;
//                      vendor and model null where the token does not fix them
//   formPrecedence, androidPrecedence: the ordered rules of the form (precedence.js)
//   resolveModelCode(code) → { vendor, model, name, form } | null: the table first, then the
//                      longest matching prefix (name null)
// The arrays are built once and frozen; callers must not change them.

const vendors = require('./vendors');
const { tokens: tokenTable } = require('./tokens');
const { formPrecedence, androidPrecedence } = require('./precedence');

let models = null;
let byCode = null;
let prefixes = null;
let tokens = null;

function androidModels() {
  if (models === null) {
    const table = require('./android-models.json');
    // Models newer than the list come after it; a code the list has keeps the list's entry.
    const listed = new Set(table.models.map(([code]) => code));
    const all = [...table.models, ...require('./recent').recentModels().filter(([code]) => !listed.has(code))]
      .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    models = Object.freeze(all.map(([code, vendor, name, form]) => Object.freeze({ code, vendor, name, form })));
    byCode = new Map(models.map((m) => [m.code, m]));
  }
  return models;
}

function vendorPrefixes() {
  if (prefixes === null) {
    prefixes = Object.freeze(vendors.prefixes.map((p) => Object.freeze({ prefix: p.prefix, vendor: p.vendor, form: p.form }))
      .sort((a, b) => b.prefix.length - a.prefix.length || (a.prefix < b.prefix ? -1 : a.prefix > b.prefix ? 1 : 0)));
  }
  return prefixes;
}

function deviceTokens() {
  if (tokens === null) tokens = Object.freeze(tokenTable.map((t) => Object.freeze({ ...t })));
  return tokens;
}

function resolveModelCode(code) {
  if (typeof code !== 'string' || code === '') return null;
  androidModels();
  const m = byCode.get(code);
  if (m) return { vendor: m.vendor, model: m.code, name: m.name, form: m.form };
  for (const p of vendorPrefixes()) {
    if (code.length > p.prefix.length && code.startsWith(p.prefix)) return { vendor: p.vendor, model: code, name: null, form: p.form };
  }
  return null;
}

module.exports = { androidModels, vendorPrefixes, deviceTokens, resolveModelCode, formPrecedence, androidPrecedence };
