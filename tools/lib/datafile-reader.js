'use strict';
// Reader and dumper of Hash data files, for debugging and for checking
// the writer. `readDataFile(buffer)` parses an image into plain objects without trusting
// it: every problem found (a collection outside the image, a record running past its
// collection, a count that disagrees) is collected in `problems` rather than thrown.
// `dumpDataFile(buffer)` renders the parse as readable text.

const { VALUE_TYPE_NAMES, BINARY_TYPES, decodeStoredValue, storedValueSize } = require('./values');

const HEADER_SIZE = 182;
const COLLECTIONS = ['strings', 'components', 'maps', 'properties', 'values', 'profiles',
  'rootNodes', 'nodes', 'profileOffsets'];
const FIXED_SIZES = { maps: 4, properties: 44, values: 14, rootNodes: 8, profileOffsets: 8 };

function readDate(b, o) { return { year: b.readInt16LE(o), month: b[o + 2], day: b[o + 3] }; }
const fmtDate = (d) => `${String(d.year).padStart(4, '0')}-${String(d.month).padStart(2, '0')}-${String(d.day).padStart(2, '0')}`;

function readDataFile(buffer) {
  const buf = Buffer.isBuffer(buffer) ? buffer : Buffer.from(buffer);
  const problems = [];
  const out = { size: buf.length, problems };
  if (buf.length < HEADER_SIZE) {
    problems.push(`image of ${buf.length} bytes is shorter than the ${HEADER_SIZE}-byte header`);
    return out;
  }
  const header = {
    formatMajor: buf.readInt32LE(0), formatMinor: buf.readInt32LE(4),
    producerData: buf.subarray(8, 58).toString('hex'),
    nameOffset: buf.readInt32LE(58),
    producerData2: buf.subarray(62, 66).toString('hex'),
    publishedDate: readDate(buf, 66), nextUpdateDate: readDate(buf, 70),
    collections: {},
  };
  out.header = header;
  if (header.formatMajor !== 4 || header.formatMinor !== 1) problems.push(`format version ${header.formatMajor}.${header.formatMinor} is not 4.1`);
  const parts = {};
  let expect = HEADER_SIZE;
  COLLECTIONS.forEach((name, i) => {
    const at = 74 + 12 * i;
    const h = { start: buf.readUInt32LE(at), length: buf.readUInt32LE(at + 4), count: buf.readUInt32LE(at + 8) };
    header.collections[name] = h;
    if (h.start !== expect) problems.push(`${name}: starts at ${h.start}, expected ${expect} (right after the previous collection)`);
    if (h.start + h.length > buf.length) {
      problems.push(`${name}: ${h.start}+${h.length} runs past the end of the image (${buf.length})`);
      parts[name] = Buffer.alloc(0);
    } else parts[name] = buf.subarray(h.start, h.start + h.length);
    if (FIXED_SIZES[name] && h.length !== h.count * FIXED_SIZES[name]) problems.push(`${name}: length ${h.length} is not count ${h.count} x ${FIXED_SIZES[name]}`);
    expect = h.start + h.length;
  });
  if (expect !== buf.length) problems.push(`the image has ${buf.length - expect} bytes after the last collection (memory reader expects none)`);

  const S = parts.strings;
  const rec = (name, want, o, size) => {
    if (o < 0 || o + size > parts[name].length) { problems.push(`${name}: record at ${o} of ${size} bytes runs past the collection (${want})`); return false; }
    return true;
  };
  const text = (offset) => {
    if (offset < 0) return null;
    const d = decodeStoredValue(S, offset, 0);
    if (d.size < 0) { problems.push(`strings: no string record at offset ${offset}`); return `<bad offset ${offset}>`; }
    return d.text;
  };

  // Components.
  out.components = [];
  {
    const C = parts.components;
    let o = 0;
    for (let i = 0; i < header.collections.components.count; i++) {
      if (!rec('components', `component ${i}`, o, 11)) break;
      const n = C.readUInt16LE(o + 9);
      if (!rec('components', `component ${i}`, o, 11 + 8 * n)) break;
      const c = { offset: o, componentId: C[o], nameOffset: C.readInt32LE(o + 1), defaultProfileOffset: C.readInt32LE(o + 5), keyValuesCount: n, pairs: [] };
      c.name = text(c.nameOffset);
      for (let k = 0; k < n; k++) {
        const key = C.readInt32LE(o + 11 + 8 * k);
        c.pairs.push({ key, header: text(key), value: C.readInt32LE(o + 15 + 8 * k) });
      }
      out.components.push(c);
      o += 11 + 8 * n;
    }
    if (o !== C.length) problems.push(`components: ${header.collections.components.count} records end at ${o}, the collection is ${C.length} bytes`);
  }
  out.maps = [];
  for (let o = 0; o + 4 <= parts.maps.length; o += 4) { const nameOffset = parts.maps.readInt32LE(o); out.maps.push({ nameOffset, name: text(nameOffset) }); }

  out.properties = [];
  for (let o = 0; o + 44 <= parts.properties.length; o += 44) {
    const P = parts.properties;
    const p = {
      componentIndex: P[o], displayOrder: P[o + 1], isMandatory: !!P[o + 2], isList: !!P[o + 3],
      showValues: !!P[o + 4], isObsolete: !!P[o + 5], show: !!P[o + 6], valueType: P[o + 7],
      defaultValueIndex: P.readInt32LE(o + 8), nameOffset: P.readInt32LE(o + 12),
      descriptionOffset: P.readInt32LE(o + 16), categoryOffset: P.readInt32LE(o + 20),
      urlOffset: P.readInt32LE(o + 24), firstValueIndex: P.readInt32LE(o + 28),
      lastValueIndex: P.readInt32LE(o + 32), mapCount: P.readInt32LE(o + 36), firstMapIndex: P.readInt32LE(o + 40),
    };
    p.name = text(p.nameOffset);
    p.description = text(p.descriptionOffset);
    p.category = text(p.categoryOffset);
    p.url = text(p.urlOffset);
    p.maps = [];
    if (p.mapCount < 0 || (p.mapCount > 0 && (p.firstMapIndex < 0 || p.firstMapIndex + p.mapCount > out.maps.length))) {
      problems.push(`property ${out.properties.length} ${p.name}: maps ${p.firstMapIndex}+${p.mapCount} outside the ${out.maps.length} maps`);
    } else {
      for (let k = 0; k < p.mapCount; k++) p.maps.push(out.maps[p.firstMapIndex + k].name);
    }
    out.properties.push(p);
  }
  // Values: their names are stored by the property's value type.
  const knownOffsets = new Map();
  const note = (offset, type) => { if (offset >= 0 && !knownOffsets.has(offset)) knownOffsets.set(offset, type); };
  // A binary-typed property may have been written with text storage (model "storage":
  // "text"): it is taken as text when every one of its values reads as a printable
  // string record.
  const looksText = (offset) => {
    if (offset < 0 || offset + 2 > S.length) return false;
    const size = S.readInt16LE(offset);
    if (size < 1 || offset + 2 + size > S.length || S[offset + 1 + size] !== 0) return false;
    const body = S.subarray(offset + 2, offset + 1 + size);
    return !body.includes(0) && /^[\x20-\x7e\u00a0-\uffff]*$/.test(body.toString('utf8'));
  };
  const rawValues = [];
  for (let o = 0; o + 14 <= parts.values.length; o += 14) {
    const V = parts.values;
    rawValues.push({ propertyIndex: V.readInt16LE(o), nameOffset: V.readInt32LE(o + 2), descriptionOffset: V.readInt32LE(o + 6), urlOffset: V.readInt32LE(o + 10) });
  }
  out.properties.forEach((p, i) => {
    p.storedType = BINARY_TYPES.has(p.valueType) ? p.valueType : 0;
    if (p.storedType) {
      const mine = rawValues.filter((v) => v.propertyIndex === i);
      if (mine.length && mine.every((v) => looksText(v.nameOffset))) p.storedType = 0;
    }
  });
  out.values = [];
  for (const v of rawValues) {
    const prop = out.properties[v.propertyIndex];
    const type = prop ? prop.storedType : 0;
    let d = decodeStoredValue(S, v.nameOffset, type);
    v.storedType = type;
    if (d.size < 0) { problems.push(`values: value ${out.values.length} name offset ${v.nameOffset} is outside the strings`); d = { text: '<bad offset>' }; }
    v.name = d.text;
    note(v.nameOffset, type);
    v.description = text(v.descriptionOffset);
    v.url = v.urlOffset < 0 ? null : text(v.urlOffset);
    out.values.push(v);
  }
  // Strings: walk the records, sizing typed values by their type.
  out.strings = [];
  {
    let o = 0;
    while (o < S.length) {
      const type = knownOffsets.has(o) ? knownOffsets.get(o) : 0;
      const size = storedValueSize(S, o, type);
      if (size <= 0) { problems.push(`strings: unreadable record at offset ${o}`); break; }
      const d = decodeStoredValue(S, o, type);
      out.strings.push({ offset: o, size, type, text: d.text });
      o += size;
    }
    if (out.strings.length !== header.collections.strings.count) problems.push(`strings: ${out.strings.length} records found, header count is ${header.collections.strings.count}`);
  }

  out.profiles = [];
  {
    const P = parts.profiles;
    let o = 0;
    while (o < P.length) {
      if (!rec('profiles', `profile at ${o}`, o, 9)) break;
      const n = P.readUInt32LE(o + 5);
      if (!rec('profiles', `profile at ${o}`, o, 9 + 4 * n)) break;
      const pr = { offset: o, componentIndex: P[o], profileId: P.readUInt32LE(o + 1), valueCount: n, valueIndexes: [] };
      for (let k = 0; k < n; k++) pr.valueIndexes.push(P.readUInt32LE(o + 9 + 4 * k));
      out.profiles.push(pr);
      o += 9 + 4 * n;
    }
    if (out.profiles.length !== header.collections.profiles.count) problems.push(`profiles: ${out.profiles.length} records found, header count is ${header.collections.profiles.count}`);
  }
  const profileAt = new Map(out.profiles.map((p) => [p.offset, p]));
  out.profileOffsets = [];
  for (let o = 0; o + 8 <= parts.profileOffsets.length; o += 8) out.profileOffsets.push({ profileId: parts.profileOffsets.readUInt32LE(o), offset: parts.profileOffsets.readUInt32LE(o + 4) });

  out.nodes = [];
  {
    const N = parts.nodes;
    let o = 0;
    while (o < N.length) {
      if (!rec('nodes', `node at ${o}`, o, 18)) break;
      const hashCount = N.readInt32LE(o + 10);
      const size = 18 + (hashCount > 0 ? 8 * hashCount : 0);
      if (!rec('nodes', `node at ${o}`, o, size)) break;
      const n = {
        offset: o, noMatchOffset: N.readInt32LE(o), reserved: N[o + 4], firstPosition: N.readInt16LE(o + 5),
        lastPosition: N.readInt16LE(o + 7), windowLength: N[o + 9], hashCount, tableSize: N.readInt32LE(o + 14), hashes: [],
      };
      n.shape = hashCount === 1 ? 'single' : n.tableSize === 0 ? 'list' : n.tableSize > 0 ? 'table' : 'list(negative tableSize)';
      for (let k = 0; k < Math.max(0, hashCount); k++) n.hashes.push({ code: N.readUInt32LE(o + 18 + 8 * k), nextOffset: N.readInt32LE(o + 22 + 8 * k) });
      out.nodes.push(n);
      o += size;
    }
    if (out.nodes.length !== header.collections.nodes.count) problems.push(`nodes: ${out.nodes.length} records found, header count is ${header.collections.nodes.count}`);
  }
  const nodeAt = new Map(out.nodes.map((n) => [n.offset, n]));
  out.rootNodes = [];
  for (let o = 0; o + 8 <= parts.rootNodes.length; o += 8) out.rootNodes.push({ performanceRoot: parts.rootNodes.readInt32LE(o), predictiveRoot: parts.rootNodes.readInt32LE(o + 4) });

  // Describe a target offset: a node or a leaf naming a profile.
  out.describeTarget = (t) => {
    if (t > 0) return nodeAt.has(t) ? `node@${t}` : `<no node at ${t}>`;
    const p = profileAt.get(-t);
    return p ? `leaf profile ${p.profileId} (@${-t})` : `<leaf: no profile at ${-t}>`;
  };
  // Absolute position ranges, following the walk from every root.
  out.absolute = new Map();
  // Distinct (node, range) visits are bounded by a few per node: more means positions
  // that keep moving, as around a cycle.
  let visits = 0;
  const maxVisits = Math.max(100000, out.nodes.length * 8);
  let reported = false;
  const walk = (offset, first, last, depth) => {
    const n = nodeAt.get(offset);
    if (!n) return;
    const f = first + n.firstPosition; const l = last + n.lastPosition;
    const seen = out.absolute.get(offset) || [];
    if (seen.some((r) => r[0] === f && r[1] === l)) return;
    if (depth > 1000 || ++visits > maxVisits) {
      if (!reported) problems.push('nodes: the graph is too deep or has a cycle');
      reported = true;
      return;
    }
    seen.push([f, l]);
    out.absolute.set(offset, seen);
    const children = [n.noMatchOffset];
    if (n.shape === 'table') n.hashes.forEach((h, k) => { if (!(h.code === 0 && (k < n.tableSize || h.nextOffset <= 0))) children.push(h.nextOffset); });
    else n.hashes.forEach((h) => children.push(h.nextOffset));
    for (const c of children) if (c > 0) walk(c, f, l, depth + 1);
  };
  for (const r of out.rootNodes) {
    for (const root of [r.performanceRoot, r.predictiveRoot]) {
      const n = nodeAt.get(root);
      if (n) walk(root, 0, 0, 0);
      else if (root > 0) problems.push(`root nodes: no node at ${root}`);
    }
  }

  // Checks of the format's sorting rules.
  out.properties.forEach((p, i) => {
    if (p.firstValueIndex < 0) return;
    for (let k = p.firstValueIndex; k <= p.lastValueIndex; k++) {
      const v = out.values[k];
      if (!v) { problems.push(`property ${p.name}: value index ${k} outside the values`); break; }
      if (v.propertyIndex !== i) problems.push(`value ${k}: belongs to property ${v.propertyIndex}, inside the run of property ${i}`);
    }
  });
  out.profiles.forEach((p) => {
    for (let k = 1; k < p.valueIndexes.length; k++) if (p.valueIndexes[k] <= p.valueIndexes[k - 1]) problems.push(`profile ${p.profileId}: value indexes not ascending`);
  });
  for (let k = 1; k < out.profileOffsets.length; k++) if (out.profileOffsets[k].profileId <= out.profileOffsets[k - 1].profileId) problems.push('profile offsets: not sorted by profile id');
  out.nodes.forEach((n) => {
    if (n.shape === 'list') for (let k = 1; k < n.hashes.length; k++) if (n.hashes[k].code < n.hashes[k - 1].code) problems.push(`node@${n.offset}: sorted-list codes out of order`);
  });
  return out;
}

const q = (s) => (s === null ? '-' : JSON.stringify(s).replace(/\\u001f/g, '\\x1f'));

function dumpDataFile(buffer) {
  const d = readDataFile(buffer);
  const L = [];
  L.push(`Hash data file, ${d.size} bytes`);
  if (!d.header) { L.push(...d.problems.map((p) => `PROBLEM: ${p}`)); return L.join('\n') + '\n'; }
  const h = d.header;
  const nameRec = d.strings.find((s) => s.offset === h.nameOffset);
  L.push(`header: format ${h.formatMajor}.${h.formatMinor}, name @${h.nameOffset} ${q(nameRec ? nameRec.text : null)}, published ${fmtDate(h.publishedDate)}, next update ${fmtDate(h.nextUpdateDate)}`);
  if (/[^0]/.test(h.producerData + h.producerData2)) L.push(`  producer data: ${h.producerData} / ${h.producerData2}`);
  L.push('collections:');
  for (const name of COLLECTIONS) {
    const c = h.collections[name];
    L.push(`  ${name.padEnd(15)} start ${String(c.start).padStart(7)}  length ${String(c.length).padStart(7)}  count ${c.count}`);
  }
  L.push(`strings (${d.strings.length}):`);
  for (const s of d.strings) L.push(`  @${s.offset} [${s.size}]${s.type ? ` ${VALUE_TYPE_NAMES[s.type]}` : ''} ${s.type ? s.text : q(s.text)}`);
  L.push(`components (${d.components.length}):`);
  d.components.forEach((c, i) => {
    const def = d.profiles.find((p) => p.offset === c.defaultProfileOffset);
    L.push(`  [${i}] @${c.offset} id ${c.componentId} ${q(c.name)} default profile @${c.defaultProfileOffset}${def ? ` (id ${def.profileId})` : ''}, ${c.keyValuesCount} headers`);
    for (const p of c.pairs) L.push(`      header @${p.key} ${q(p.header)} -> root nodes [${p.value}]`);
  });
  L.push(`maps (${d.maps.length}):`);
  d.maps.forEach((m, i) => L.push(`  [${i}] @${m.nameOffset} ${q(m.name)}`));
  L.push(`properties (${d.properties.length}):`);
  d.properties.forEach((p, i) => {
    const flags = ['isMandatory', 'isList', 'showValues', 'isObsolete', 'show'].filter((f) => p[f]);
    const def = p.defaultValueIndex >= 0 && d.values[p.defaultValueIndex] ? ` default [${p.defaultValueIndex}] ${q(d.values[p.defaultValueIndex].name)}` : ` default ${p.defaultValueIndex}`;
    L.push(`  [${i}] ${q(p.name)} component [${p.componentIndex}] type ${p.valueType}${VALUE_TYPE_NAMES[p.valueType] ? ` (${VALUE_TYPE_NAMES[p.valueType]})` : ''}${BINARY_TYPES.has(p.valueType) && !p.storedType ? ' stored as text' : ''} order ${p.displayOrder} flags [${flags.join(' ')}] values ${p.firstValueIndex}..${p.lastValueIndex}${def}`);
    L.push(`      category ${q(p.category)} description ${q(p.description)} url ${q(p.url)} maps ${p.mapCount}@${p.firstMapIndex} ${JSON.stringify(p.maps)}`);
  });
  L.push(`values (${d.values.length}):`);
  d.values.forEach((v, i) => {
    const p = d.properties[v.propertyIndex];
    const shown = v.storedType ? `${v.name}` : q(v.name);
    L.push(`  [${i}] property [${v.propertyIndex}] ${p ? p.name : '?'} = ${shown} @${v.nameOffset}${v.description !== null ? ` description ${q(v.description)}` : ''}${v.url !== null ? ` url ${q(v.url)}` : ''}`);
  });
  L.push(`profiles (${d.profiles.length}):`);
  for (const p of d.profiles) {
    const c = d.components[p.componentIndex];
    const vals = p.valueIndexes.map((k) => {
      const v = d.values[k];
      const prop = v && d.properties[v.propertyIndex];
      return v ? `${prop ? prop.name : '?'}=${v.name}` : `<bad value ${k}>`;
    });
    L.push(`  @${p.offset} id ${p.profileId} component [${p.componentIndex}] ${c ? c.name : '?'} values [${p.valueIndexes.join(',')}] ${vals.join('; ')}`);
  }
  L.push(`profile offsets (${d.profileOffsets.length}):`);
  L.push(`  ${d.profileOffsets.map((p) => `${p.profileId}@${p.offset}`).join('  ')}`);
  L.push(`root nodes (${d.rootNodes.length}):`);
  d.rootNodes.forEach((r, i) => {
    const users = [];
    d.components.forEach((c) => c.pairs.forEach((p) => { if (p.value === i) users.push(`${c.name} ${q(p.header)}`); }));
    L.push(`  [${i}] performance ${d.describeTarget(r.performanceRoot)} predictive ${d.describeTarget(r.predictiveRoot)}  (${users.join(', ') || 'unused'})`);
  });
  L.push(`nodes (${d.nodes.length}):`);
  for (const n of d.nodes) {
    const abs = d.absolute.get(n.offset);
    const absText = abs ? ` absolute ${abs.map((r) => `[${r[0]},${r[1]}]`).join(' ')}` : ' (not reached from a root)';
    L.push(`  @${n.offset} ${n.shape} window ${n.windowLength} positions ${n.firstPosition},${n.lastPosition}${absText} hashCount ${n.hashCount} tableSize ${n.tableSize}${n.reserved ? ` reserved ${n.reserved}` : ''} noMatch ${d.describeTarget(n.noMatchOffset)}`);
    n.hashes.forEach((x, k) => {
      let what;
      if (n.shape === 'table' && x.code === 0) {
        if (k < n.tableSize) what = x.nextOffset > 0 ? `slot ${k}: collision run from record ${x.nextOffset}` : `slot ${k}: empty`;
        else what = 'end of run';
      } else {
        what = `${n.shape === 'table' && k < n.tableSize ? `slot ${k}: ` : ''}code ${x.code} -> ${d.describeTarget(x.nextOffset)}`;
      }
      L.push(`      #${k} ${what}`);
    });
  }
  if (d.problems.length) {
    L.push(`problems (${d.problems.length}):`);
    for (const p of d.problems) L.push(`  ${p}`);
  } else L.push('problems: none');
  return L.join('\n') + '\n';
}

module.exports = { readDataFile, dumpDataFile };
