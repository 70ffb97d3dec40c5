'use strict';
// Turns a crawler pattern (a regular expression of the crawler-user-agents list) into the
// literal texts a request must hold to match it. The engine finds literal byte strings, not
// expressions, so each pattern becomes a few tokens:
//
//   "[wW]get"                 ->  "wget", "Wget"
//   "(sistrix|SISTRIX) [cC]rawler" -> four spellings
//   "Googlebot\/"             ->  "Googlebot/"
//   "^curl", "SSL Labs$"      ->  anchors dropped: "curl", "SSL Labs"
//   "ContextualBot[\s\S]*outcomes\.net" -> pieces "ContextualBot" and "outcomes.net"
//
// literalPieces(pattern) returns, per top-level alternative, the pieces that alternative
// requires in order: each piece an array of the spellings it may take. A part that cannot be
// spelt out (".", "\d+", "[^-]", a class of more than LIMIT characters, "*", "{2,}") ends a
// piece, because a request holding the pattern holds each piece but not their joins. A piece
// with more than LIMIT spellings is marked `tooMany` (its spellings are dropped).

const LIMIT = 16;

const CLASS_ESCAPES = new Set(['d', 'D', 'w', 'W', 's', 'S', 'b', 'B']);

class Parser {
  constructor(text) {
    this.text = text;
    this.at = 0;
  }

  peek() { return this.text[this.at]; }
  done() { return this.at >= this.text.length; }

  // alternatives := sequence ('|' sequence)*
  alternatives() {
    const alts = [this.sequence()];
    while (this.peek() === '|') {
      this.at++;
      alts.push(this.sequence());
    }
    return alts;
  }

  // A sequence of items: { set: [spellings] } or { gap: true }.
  sequence() {
    const items = [];
    while (!this.done() && this.peek() !== '|' && this.peek() !== ')') {
      let item = this.atom();
      item = this.quantified(item);
      for (const i of item) items.push(i);
    }
    return items;
  }

  atom() {
    const c = this.text[this.at++];
    if (c === '^' || c === '$') return { set: [''] };
    if (c === '.') return { gap: true };
    if (c === '\\') {
      const e = this.text[this.at++];
      if (e === undefined) return { gap: true };
      if (CLASS_ESCAPES.has(e)) return { gap: true };
      return { set: [e] };
    }
    if (c === '[') return this.charClass();
    if (c === '(') {
      if (this.text.startsWith('?:', this.at)) this.at += 2;
      const alts = this.alternatives();
      if (this.peek() === ')') this.at++;
      const spellings = [];
      for (const seq of alts) {
        if (seq.some((i) => i.gap)) return { gap: true };
        for (const s of product(seq.map((i) => i.set))) spellings.push(s);
        if (spellings.length > LIMIT) return { gap: true };
      }
      return { set: [...new Set(spellings)] };
    }
    return { set: [c] };
  }

  charClass() {
    let negated = false;
    if (this.peek() === '^') {
      negated = true;
      this.at++;
    }
    const chars = [];
    let wide = false;
    let first = true;
    while (!this.done() && (this.peek() !== ']' || first)) {
      first = false;
      let c = this.text[this.at++];
      if (c === '\\') {
        const e = this.text[this.at++];
        if (CLASS_ESCAPES.has(e)) {
          wide = true;
          continue;
        }
        c = e;
      }
      if (this.peek() === '-' && this.text[this.at + 1] !== ']' && this.at + 1 < this.text.length) {
        this.at++;
        let to = this.text[this.at++];
        if (to === '\\') to = this.text[this.at++];
        const a = c.charCodeAt(0);
        const b = to.charCodeAt(0);
        if (b - a + 1 > LIMIT || b < a) wide = true;
        else for (let k = a; k <= b; k++) chars.push(String.fromCharCode(k));
        continue;
      }
      chars.push(c);
    }
    this.at++; // ']'
    if (negated || wide || chars.length > LIMIT || chars.length === 0) return { gap: true };
    return { set: [...new Set(chars)] };
  }

  // Applies a quantifier after an atom; returns the items it stands for.
  quantified(item) {
    const q = this.peek();
    let items;
    if (q === '?') {
      this.at++;
      items = item.gap ? [{ gap: true }] : [{ set: [...new Set(['', ...item.set])] }];
    } else if (q === '*') {
      this.at++;
      items = [{ gap: true }];
    } else if (q === '+') {
      this.at++;
      items = [item, { gap: true }];
    } else if (q === '{') {
      const m = /^\{(\d+)(,(\d*))?\}/.exec(this.text.slice(this.at));
      if (!m) return [item];
      this.at += m[0].length;
      const min = Number(m[1]);
      const exact = m[2] === undefined || m[3] === m[1];
      items = [];
      for (let k = 0; k < Math.min(min, LIMIT); k++) items.push(item);
      if (!exact || min > LIMIT) items.push({ gap: true });
    } else {
      return [item];
    }
    if (this.peek() === '?' || this.peek() === '+') this.at++; // lazy or possessive
    return items;
  }
}

// Every concatenation of one spelling from each set, in order.
function product(sets) {
  let out = [''];
  for (const set of sets) {
    const next = [];
    for (const a of out) for (const b of set) next.push(a + b);
    out = [...new Set(next)];
  }
  return out;
}

function literalPieces(pattern) {
  const parser = new Parser(pattern);
  const alts = parser.alternatives();
  if (!parser.done()) {
    // A stray ')' at top level: read the rest as another alternative of plain text.
    alts.push([{ set: [parser.text.slice(parser.at)] }]);
  }
  return alts.map((seq) => {
    const pieces = [];
    let run = [];
    const flush = () => {
      if (run.length) {
        const spellings = product(run);
        pieces.push(spellings.length > LIMIT ? { spellings: [], tooMany: true } : { spellings });
      }
      run = [];
    };
    for (const item of seq) {
      if (item.gap) flush();
      else {
        run.push(item.set);
        // Cap the product early so a long run of classes cannot blow up.
        if (run.reduce((n, s) => n * s.length, 1) > LIMIT * LIMIT) {
          flush();
          pieces[pieces.length - 1] = { spellings: [], tooMany: true };
        }
      }
    }
    flush();
    return pieces.filter((p) => p.tooMany || p.spellings.some((s) => s.length > 0));
  });
}

module.exports = { literalPieces, LIMIT };
