'use strict';
// The rolling window hash of the Hash engine: h = h * 997 + byte over
// the window, the bytes taken as signed 8-bit, all arithmetic on unsigned 32 bits.
// Shared by the writer (to turn evidence texts into node codes) and the dumper.

const HASH_MULTIPLIER = 997;

// POWERS[n] = 997^n mod 2^32 for n in 1..128; POWERS[0] is 0, as in the engine's table.
const POWERS = new Uint32Array(129);
{
  let p = 1;
  for (let n = 1; n <= 128; n++) {
    p = Math.imul(p, HASH_MULTIPLIER) >>> 0;
    POWERS[n] = p;
  }
  POWERS[0] = 0;
}

// Texts are hashed as their UTF-8 bytes; a Buffer or Uint8Array is taken as it is.
function toBytes(text) {
  if (typeof text === 'string') return Buffer.from(text, 'utf8');
  if (text instanceof Uint8Array) return text;
  throw new TypeError('windowHash: text must be a string or a Buffer');
}

const signed8 = (b) => (b << 24) >> 24;

// Returns the hash of the `length` bytes of `text` starting at byte `start` (defaults:
// the whole text). Throws a RangeError when the window does not fit.
function windowHash(text, start = 0, length) {
  const bytes = toBytes(text);
  if (length === undefined) length = bytes.length - start;
  if (!Number.isInteger(start) || !Number.isInteger(length) || start < 0 || length < 0 ||
      start + length > bytes.length) {
    throw new RangeError(`windowHash: window ${start}+${length} outside a text of ${bytes.length} bytes`);
  }
  let h = 0;
  for (let i = start; i < start + length; i++) {
    h = (Math.imul(h, HASH_MULTIPLIER) + signed8(bytes[i])) >>> 0;
  }
  return h;
}

// One rolling step: the hash of the window moved from `start` to `start + 1`, given
// the hash of the window at `start` (the engine computes it the same way).
function rollHash(hash, text, start, length) {
  const bytes = toBytes(text);
  if (start + length >= bytes.length) throw new RangeError('rollHash: no window after this one');
  const out = Math.imul(signed8(bytes[start]), POWERS[length]);
  return (Math.imul(hash, HASH_MULTIPLIER) + signed8(bytes[start + length]) - out) >>> 0;
}

// Every window hash of the text for the given window length, indexed by start.
function allWindowHashes(text, length) {
  const bytes = toBytes(text);
  const out = [];
  if (length < 1 || length > bytes.length) return out;
  let h = windowHash(bytes, 0, length);
  out.push(h);
  for (let p = 0; p + length < bytes.length; p++) {
    h = rollHash(h, bytes, p, length);
    out.push(h);
  }
  return out;
}

module.exports = { HASH_MULTIPLIER, POWERS, windowHash, rollHash, allWindowHashes };
