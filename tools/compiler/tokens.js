'use strict';
// Candidate tokens of an evidence text for the tree learner. Texts are handled as
// strings of their UTF-8 bytes (one character per byte, latin1), so that a character
// position is the byte position the engine scans and a token hashes as the engine hashes.
//
// Two kinds: word tokens start at the beginning of the text or after a separator and end
// before a separator ("Chrome/120", "Android 14", "iPhone", "Windows NT 10.0"), and may
// span several words; short character n-grams ("bot", "rawl") let the learner find the
// parts of names it has not seen whole. Word tokens are preferred where both split alike.

const STARTS_AFTER = new Set([...' ;(),"[]{}=+\x1f']);
const ENDS_BEFORE = new Set([...' ;(),"/._-:[]{}=+\x1f']);
const WORD = 0;
const NGRAM = 1;

const toByteString = (text) => Buffer.from(text, 'utf8').toString('latin1');

// Returns a Map token -> kind + 2 x first position for the text (a byte string): kind is
// the low bit (WORD 0, NGRAM 1). Word tokens are 2 to maxLength characters; n-grams have
// the lengths given.
function candidateTokens(text, { maxLength = 40, ngrams = [3, 4] } = {}) {
  const out = new Map();
  const n = text.length;
  for (let s = 0; s < n; s++) {
    if (s > 0 && !STARTS_AFTER.has(text[s - 1])) continue;
    if (STARTS_AFTER.has(text[s])) continue;
    const stop = Math.min(n, s + maxLength);
    for (let e = s + 2; e <= stop; e++) {
      if (e === n || ENDS_BEFORE.has(text[e])) {
        const t = text.slice(s, e);
        if (!out.has(t)) out.set(t, WORD + 2 * s);
        // A version keeps the character that ends it, so "OS 18_1 " is not also "OS 18_1_1".
        if (e < n && t.charCodeAt(t.length - 1) >= 48 && t.charCodeAt(t.length - 1) <= 57 && ' ;)'.includes(text[e])) {
          const closed = text.slice(s, e + 1);
          if (!out.has(closed)) out.set(closed, WORD + 2 * s);
        }
      }
    }
  }
  for (const len of ngrams) {
    for (let s = 0; s + len <= n; s++) {
      const t = text.slice(s, s + len);
      if (!out.has(t)) out.set(t, NGRAM + 2 * s);
      else if ((out.get(t) & 1) === WORD && out.get(t) >> 1 > s) out.set(t, WORD + 2 * s);
    }
  }
  return out;
}

module.exports = { candidateTokens, toByteString, WORD, NGRAM };
