'use strict';
// Stored value types: how a value of each type is laid out in the strings
// collection, the conversion from the model's natural form (a text, a number, an IP text,
// hex bytes) to those bytes, and back to a readable form for the dumper.

const VALUE_TYPES = {
  string: 0, integer: 1, double: 2, boolean: 3, javascript: 4, float: 5, byte: 6,
  ip: 8, ipAddress: 8, wkb: 9, angle90: 11, angle180: 12, wkbReduced: 13,
};
const VALUE_TYPE_NAMES = {
  0: 'string', 1: 'integer', 2: 'double', 3: 'boolean', 4: 'javascript', 5: 'float',
  6: 'byte', 8: 'ip', 9: 'wkb', 11: 'angle90', 12: 'angle180', 13: 'wkbReduced',
};
// Types whose values are not stored as string records (size + zero-terminated text).
const BINARY_TYPES = new Set([1, 5, 6, 8, 9, 11, 12, 13]);

class ModelError extends Error {
  constructor(message) { super(message); this.name = 'ModelError'; }
}

function valueTypeCode(t, where) {
  if (t === undefined || t === null) return 0;
  if (typeof t === 'number' && Number.isInteger(t) && t >= 0 && t <= 255) return t;
  if (typeof t === 'string') {
    if (Object.prototype.hasOwnProperty.call(VALUE_TYPES, t)) return VALUE_TYPES[t];
    if (/^\d+$/.test(t) && +t <= 255) return +t;
  }
  throw new ModelError(`${where}: unknown valueType ${JSON.stringify(t)} (a code 0-255 or one of ${Object.keys(VALUE_TYPES).join(', ')})`);
}

// A string record: signed 16-bit size counting the terminating zero, then the bytes.
function stringRecord(bytes, where = 'string') {
  if (typeof bytes === 'string') bytes = Buffer.from(bytes, 'utf8');
  if (bytes.length + 1 > 0x7fff) throw new ModelError(`${where}: text of ${bytes.length} bytes is too long for a string record`);
  const b = Buffer.alloc(2 + bytes.length + 1);
  b.writeInt16LE(bytes.length + 1, 0);
  Buffer.from(bytes).copy(b, 2);
  return b;
}

function sizedRecord(bytes, where) {
  if (bytes.length > 0x7fff) throw new ModelError(`${where}: ${bytes.length} bytes are too many for a sized value`);
  const b = Buffer.alloc(2 + bytes.length);
  b.writeInt16LE(bytes.length, 0);
  bytes.copy(b, 2);
  return b;
}

function parseHex(text, where) {
  const clean = String(text).replace(/^0x/i, '').replace(/[\s:_-]/g, '');
  if (!/^([0-9a-fA-F]{2})*$/.test(clean)) throw new ModelError(`${where}: ${JSON.stringify(text)} is not hex bytes`);
  return Buffer.from(clean, 'hex');
}

function parseIPv4(text) {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(text);
  if (!m) return null;
  const parts = m.slice(1).map(Number);
  if (parts.some((p) => p > 255)) return null;
  return Buffer.from(parts);
}

function parseIPv6(text) {
  if (!/^[0-9a-fA-F:.]+$/.test(text) || !text.includes(':')) return null;
  let tail = [];
  let t = text;
  const v4 = /(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})$/.exec(t);
  if (v4) {
    const b = parseIPv4(v4[1]);
    if (!b) return null;
    tail = [(b[0] << 8) | b[1], (b[2] << 8) | b[3]];
    t = t.slice(0, -v4[1].length);
    if (t.endsWith(':') && !t.endsWith('::')) t = t.slice(0, -1);
  }
  const halves = t.split('::');
  if (halves.length > 2) return null;
  const toGroups = (s) => (s === '' ? [] : s.split(':'));
  const head = toGroups(halves[0]);
  const rest = halves.length === 2 ? toGroups(halves[1]) : [];
  for (const g of [...head, ...rest]) if (!/^[0-9a-fA-F]{1,4}$/.test(g)) return null;
  let groups;
  const have = head.length + rest.length + tail.length;
  if (halves.length === 2) {
    if (have > 7) return null;
    groups = [...head.map((g) => parseInt(g, 16)), ...Array(8 - have).fill(0), ...rest.map((g) => parseInt(g, 16)), ...tail];
  } else {
    if (have !== 8) return null;
    groups = [...head.map((g) => parseInt(g, 16)), ...tail];
  }
  const b = Buffer.alloc(16);
  groups.forEach((g, i) => b.writeUInt16BE(g, i * 2));
  return b;
}

function toNumber(name, where) {
  const n = typeof name === 'number' ? name : Number(String(name).trim());
  if (String(name).trim() === '' || !Number.isFinite(n)) throw new ModelError(`${where}: ${JSON.stringify(name)} is not a number`);
  return n;
}

function angle(name, range, where) {
  const deg = toNumber(name, where);
  const v = Math.round((deg * 32767) / range);
  if (v < -32768 || v > 32767) throw new ModelError(`${where}: angle ${deg} is outside -${range}..${range}`);
  const b = Buffer.alloc(2);
  b.writeInt16LE(v, 0);
  return b;
}

// The bytes that a value named `name` (the model's natural form) occupies in the strings
// collection for a property of stored type `type`. Text types give a string record.
function encodeStoredValue(name, type, where) {
  const text = String(name);
  switch (type) {
    case 1: {
      const n = toNumber(name, where);
      if (!Number.isInteger(n) || n < -2147483648 || n > 2147483647) throw new ModelError(`${where}: ${text} is not a signed 32-bit integer`);
      const b = Buffer.alloc(4); b.writeInt32LE(n, 0); return b;
    }
    case 5: {
      const b = Buffer.alloc(4); b.writeFloatLE(toNumber(name, where), 0); return b;
    }
    case 6: {
      const n = toNumber(name, where);
      if (!Number.isInteger(n) || n < 0 || n > 255) throw new ModelError(`${where}: ${text} is not a byte (0-255)`);
      return Buffer.from([n]);
    }
    case 8: {
      const ip = parseIPv4(text.trim()) || parseIPv6(text.trim());
      if (!ip) throw new ModelError(`${where}: ${JSON.stringify(text)} is not an IPv4 or IPv6 address`);
      return sizedRecord(ip, where);
    }
    case 9: case 13:
      return sizedRecord(parseHex(text, where), where);
    case 11: return angle(name, 90, where);
    case 12: return angle(name, 180, where);
    default:
      return stringRecord(text, where);
  }
}

// Size in bytes of the stored value of `type` at `offset` of `buf` (the strings
// collection), or -1 when it cannot be told.
function storedValueSize(buf, offset, type) {
  if (!Number.isInteger(offset) || offset < 0 || offset >= buf.length) return -1;
  const need = (n) => (offset + n <= buf.length ? n : -1);
  switch (type) {
    case 1: case 5: return need(4);
    case 6: return need(1);
    case 11: case 12: return need(2);
    case 8: case 9: case 13:
      if (offset + 2 > buf.length) return -1;
      return need(2 + buf.readInt16LE(offset));
    default:
      if (offset + 2 > buf.length) return -1;
      { const s = buf.readInt16LE(offset); return s < 0 ? -1 : need(2 + s); }
  }
}

function formatIp(bytes) {
  if (bytes.length === 4) return [...bytes].join('.');
  if (bytes.length === 16) {
    const g = [];
    for (let i = 0; i < 16; i += 2) g.push(bytes.readUInt16BE(i).toString(16));
    return g.join(':');
  }
  return `<ip of ${bytes.length} bytes: ${bytes.toString('hex')}>`;
}

// A readable form of the stored value at `offset` (for the dumper).
function decodeStoredValue(buf, offset, type) {
  const size = storedValueSize(buf, offset, type);
  if (size < 0) return { size: -1, text: '<out of range>' };
  switch (type) {
    case 1: return { size, text: String(buf.readInt32LE(offset)) };
    case 5: return { size, text: String(Math.fround(buf.readFloatLE(offset))) };
    case 6: return { size, text: String(buf[offset]) };
    case 11: return { size, text: `${(buf.readInt16LE(offset) * 90) / 32767} (raw ${buf.readInt16LE(offset)})` };
    case 12: return { size, text: `${(buf.readInt16LE(offset) * 180) / 32767} (raw ${buf.readInt16LE(offset)})` };
    case 8: return { size, text: formatIp(buf.subarray(offset + 2, offset + size)) };
    case 9: case 13: return { size, text: `wkb ${buf.subarray(offset + 2, offset + size).toString('hex')}` };
    default: {
      const body = buf.subarray(offset + 2, offset + size);
      const text = body.length && body[body.length - 1] === 0 ? body.subarray(0, -1) : body;
      return { size, text: text.toString('utf8') };
    }
  }
}

module.exports = {
  VALUE_TYPES, VALUE_TYPE_NAMES, BINARY_TYPES, ModelError, valueTypeCode, stringRecord,
  encodeStoredValue, storedValueSize, decodeStoredValue, parseHex, parseIPv4, parseIPv6,
};
