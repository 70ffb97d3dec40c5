'use strict';
// The writer of Hash data files: turns a model (plain JSON, described in
// docs/datafile.md) into the byte image of a data file: the 182-byte header followed by
// the nine collections (strings, components, maps, properties, values, profiles, root
// nodes, nodes, profile offsets), each starting where the previous one ends.
//
// The model names everything by text, id or label; the writer assigns string offsets,
// value indexes, profile and node offsets, turns absolute node positions into deltas,
// evidence texts into window hashes and profile targets into negated profile offsets.
// Any inconsistency in the model throws a ModelError whose message says where.

const { windowHash, POWERS, HASH_MULTIPLIER } = require('./hash');
const {
  ModelError, BINARY_TYPES, valueTypeCode, stringRecord, encodeStoredValue, parseHex,
} = require('./values');

const HEADER_SIZE = 182;
const COLLECTIONS = ['strings', 'components', 'maps', 'properties', 'values', 'profiles',
  'rootNodes', 'nodes', 'profileOffsets'];
const PROPERTY_SIZE = 44;
const VALUE_SIZE = 14;
const MAP_SIZE = 4;
const ROOT_NODES_SIZE = 8;
const PROFILE_OFFSET_SIZE = 8;
const NODE_HEADER_SIZE = 18;
const NODE_HASH_SIZE = 8;
const PSEUDO_HEADER_SEPARATOR = '\x1f';

const has = (o, k) => o !== null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k);
const isObj = (o) => o !== null && typeof o === 'object' && !Array.isArray(o);

function fail(message) { throw new ModelError(message); }

// An optional list of the model: absent gives [], anything but an array is refused.
function list(v, where) {
  if (v === undefined || v === null) return [];
  if (!Array.isArray(v)) fail(`${where}: expected a list`);
  return v;
}

function checkInt(v, lo, hi, where) {
  if (!Number.isInteger(v) || v < lo || v > hi) fail(`${where}: ${JSON.stringify(v)} is not an integer in ${lo}..${hi}`);
  return v;
}

function parseVersion(v) {
  if (v === undefined) return [4, 1];
  if (typeof v === 'string' && /^-?\d+\.-?\d+$/.test(v)) return v.split('.').map(Number);
  if (typeof v === 'number') { const [a, b = '0'] = String(v).split('.'); return [+a, +b]; }
  if (Array.isArray(v) && v.length === 2) return v.map((x, i) => checkInt(x, -2147483648, 2147483647, `version[${i}]`));
  if (isObj(v)) return [checkInt(v.major, -2147483648, 2147483647, 'version.major'), checkInt(v.minor, -2147483648, 2147483647, 'version.minor')];
  return fail(`version: ${JSON.stringify(v)} is not "major.minor"`);
}

function parseDate(d, fallback, where) {
  if (d === undefined) d = fallback;
  if (typeof d === 'string') {
    const m = /^(-?\d{1,5})-(\d{1,3})-(\d{1,3})$/.exec(d);
    if (!m) fail(`${where}: ${JSON.stringify(d)} is not YYYY-MM-DD`);
    d = { year: +m[1], month: +m[2], day: +m[3] };
  }
  if (!isObj(d)) fail(`${where}: expected "YYYY-MM-DD" or {year, month, day}`);
  return {
    year: checkInt(d.year, -32768, 32767, `${where}.year`),
    month: checkInt(d.month, 0, 255, `${where}.month`),
    day: checkInt(d.day, 0, 255, `${where}.day`),
  };
}

function fixedBytes(hex, size, where) {
  const b = Buffer.alloc(size);
  if (hex === undefined) return b;
  const src = parseHex(hex, where);
  if (src.length > size) fail(`${where}: ${src.length} bytes given, at most ${size}`);
  src.copy(b);
  return b;
}

// Strings collection builder: records de-duplicated by their exact bytes, offsets in
// order of first use.
class StringTable {
  constructor() { this.parts = []; this.byKey = new Map(); this.length = 0; this.records = []; }
  addBytes(bytes, type = 0) {
    const key = bytes.toString('latin1');
    let offset = this.byKey.get(key);
    if (offset === undefined) {
      offset = this.length;
      this.byKey.set(key, offset);
      this.parts.push(bytes);
      this.records.push({ offset, type, size: bytes.length });
      this.length += bytes.length;
    }
    return offset;
  }
  addText(text, where) { return this.addBytes(stringRecord(text, where), 0); }
  optional(text, where) { return text === undefined || text === null ? -1 : this.addText(String(text), where); }
  get count() { return this.records.length; }
  toBuffer() { return Buffer.concat(this.parts); }
}

function headerName(h, where) {
  if (Array.isArray(h)) {
    if (!h.length || h.some((x) => typeof x !== 'string' || x === '')) fail(`${where}: a pseudo-header is a list of non-empty header names`);
    return h.join(PSEUDO_HEADER_SEPARATOR);
  }
  if (typeof h !== 'string' || h === '') fail(`${where}: header name must be a non-empty text`);
  return h;
}

function flag(o, names, where) {
  for (const n of names) {
    if (has(o, n)) {
      const v = o[n];
      if (typeof v !== 'boolean' && v !== 0 && v !== 1) fail(`${where}.${n}: expected true or false`);
      return v ? 1 : 0;
    }
  }
  return 0;
}

// Key of a value name: the model gives names as texts or numbers; both mean the same value.
const valueKey = (name) => String(name);

function normaliseValueEntry(v, where) {
  if (typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean') return { name: valueKey(v) };
  if (isObj(v) && has(v, 'name')) return { ...v, name: valueKey(v.name) };
  return fail(`${where}: a value is a text, a number or {name, description, url}`);
}

// Hash-table slot layout of a list of {code, next} (the hash-table node shape).
function layoutTable(hashes, tableSize, where) {
  checkInt(tableSize, 1, 0x7fffffff, `${where}.tableSize`);
  const slots = Array.from({ length: tableSize }, () => []);
  for (const h of hashes) {
    if (h.code === 0) fail(`${where}: a window hash of 0 cannot be stored in a hash-table node (text ${JSON.stringify(h.source)})`);
    slots[h.code % tableSize].push(h);
  }
  const records = slots.map((s) => (s.length === 1 ? { code: s[0].code, next: s[0].next } : { code: 0, next: { raw: 0 } }));
  slots.forEach((s, i) => {
    if (s.length > 1) {
      records[i] = { code: 0, next: { raw: records.length }, runHead: true };
      for (const h of s) records.push({ code: h.code, next: h.next });
      records.push({ code: 0, next: { raw: 0 } });
    }
  });
  return records;
}

function smallestPrimeAtLeast(n) {
  const prime = (k) => { if (k < 2) return false; for (let d = 2; d * d <= k; d++) if (k % d === 0) return false; return true; };
  let k = Math.max(2, n);
  while (!prime(k)) k++;
  return k;
}

// Builds the image. Returns a Buffer; throws ModelError on an inconsistent model.
function writeDataFile(model) {
  if (!isObj(model)) fail('model: expected a JSON object');
  const [formatMajor, formatMinor] = parseVersion(model.version);
  const strings = new StringTable();
  const nameOffset = strings.addText(model.name === undefined ? 'Quorvex Test Data' : String(model.name), 'name');
  const published = parseDate(model.published, '2024-01-01', 'published');
  const nextUpdate = parseDate(model.nextUpdate, '2024-02-01', 'nextUpdate');

  // Components, their names and header names.
  const componentsIn = list(model.components, 'components');
  const components = componentsIn.map((c, i) => {
    const where = `components[${i}]`;
    if (!isObj(c)) fail(`${where}: expected an object`);
    if (typeof c.name !== 'string') fail(`${where}.name: expected a text`);
    const id = checkInt(c.id === undefined ? i + 1 : c.id, 0, 255, `${where}.id`);
    const headers = list(c.headers, `${where}.headers`).map((h, j) => {
      const w = `${where}.headers[${j}]`;
      const e = typeof h === 'string' || Array.isArray(h) ? { name: h } : h;
      if (!isObj(e)) fail(`${w}: expected a header name or {name, performance, predictive}`);
      return { ...e, name: headerName(e.name, `${w}.name`), where: w };
    });
    return { index: i, id, name: c.name, src: c, where, headers, nameOffset: strings.addText(c.name, `${where}.name`) };
  });
  const componentByName = new Map();
  const componentById = new Map();
  for (const c of components) {
    if (componentByName.has(c.name)) fail(`${c.where}: duplicate component name ${JSON.stringify(c.name)}`);
    if (componentById.has(c.id)) fail(`${c.where}: duplicate component id ${c.id}`);
    componentByName.set(c.name, c);
    componentById.set(c.id, c);
    for (const h of c.headers) h.keyOffset = strings.addText(h.name, `${h.where}.name`);
  }
  const findComponent = (ref, where) => {
    const c = typeof ref === 'number' ? componentById.get(ref) : componentByName.get(ref);
    if (!c) fail(`${where}: no component ${JSON.stringify(ref)} (give a component name or id)`);
    return c;
  };

  // Maps: the global list first, then any property's run not found in it is appended.
  const maps = [];
  for (const m of list(model.maps, 'maps')) maps.push(String(m));
  const findRun = (run) => {
    for (let s = 0; s + run.length <= maps.length; s++) {
      if (run.every((m, k) => maps[s + k] === m)) return s;
    }
    return -1;
  };

  // Properties and the values of each (declared, used by profiles, the default).
  const propertiesIn = list(model.properties, 'properties');
  const properties = propertiesIn.map((p, i) => {
    const where = `properties[${i}]`;
    if (!isObj(p)) fail(`${where}: expected an object`);
    if (typeof p.name !== 'string' || p.name === '') fail(`${where}.name: expected a non-empty text`);
    const component = findComponent(p.component, `${where}.component`);
    const valueType = valueTypeCode(p.valueType, `${where}.valueType`);
    const storage = p.storage === undefined ? (BINARY_TYPES.has(valueType) ? valueType : 0) : (p.storage === 'text' ? 0 : valueTypeCode(p.storage, `${where}.storage`));
    const values = new Map();
    for (const [k, v] of list(p.values, `${where}.values`).entries()) {
      const e = normaliseValueEntry(v, `${where}.values[${k}]`);
      if (values.has(e.name)) fail(`${where}.values[${k}]: duplicate value ${JSON.stringify(e.name)}`);
      values.set(e.name, e);
    }
    if (p.default !== undefined && p.default !== null && !values.has(valueKey(p.default))) values.set(valueKey(p.default), { name: valueKey(p.default) });
    let mapNames = list(p.maps, `${where}.maps`).map(String);
    let firstMapIndex = -1;
    if (mapNames.length) {
      firstMapIndex = findRun(mapNames);
      if (firstMapIndex < 0) { firstMapIndex = maps.length; maps.push(...mapNames); }
    }
    return { index: i, where, src: p, name: p.name, component, valueType, storage, values, mapNames, firstMapIndex };
  });
  const propertyByName = new Map();
  for (const p of properties) {
    if (propertyByName.has(p.name)) fail(`${p.where}: duplicate property name ${JSON.stringify(p.name)}`);
    propertyByName.set(p.name, p);
  }

  // Profiles: gather the values they use into their properties.
  const profilesIn = list(model.profiles, 'profiles');
  const profiles = profilesIn.map((pr, i) => {
    const where = `profiles[${i}]`;
    if (!isObj(pr)) fail(`${where}: expected an object`);
    const id = checkInt(pr.id, 1, 0xffffffff, `${where}.id`);
    const component = findComponent(pr.component, `${where}.component`);
    const uses = [];
    const vals = pr.values || {};
    if (!isObj(vals)) fail(`${where}.values: expected {propertyName: value or [values]}`);
    for (const [propName, v] of Object.entries(vals)) {
      const prop = propertyByName.get(propName);
      if (!prop) fail(`${where}.values: no property ${JSON.stringify(propName)}`);
      if (prop.component !== component) fail(`${where}.values.${propName}: the property belongs to component ${prop.component.name}, the profile to ${component.name}`);
      const list = Array.isArray(v) ? v : [v];
      if (list.length > 1 && !(prop.src.isList || prop.src.list)) fail(`${where}.values.${propName}: ${list.length} values for a property that is not a list`);
      for (const x of list) {
        const e = normaliseValueEntry(x, `${where}.values.${propName}`);
        if (!prop.values.has(e.name)) prop.values.set(e.name, { name: e.name });
        uses.push([prop, e.name]);
      }
    }
    return { index: i, where, id, component, uses, src: pr };
  });
  const profileById = new Map();
  for (const pr of profiles) {
    if (profileById.has(pr.id)) fail(`${pr.where}: duplicate profile id ${pr.id}`);
    profileById.set(pr.id, pr);
  }

  // Strings of maps and properties, then values in collection order.
  const mapOffsets = maps.map((m, i) => strings.addText(m, `maps[${i}]`));
  for (const p of properties) {
    p.nameOffset = strings.addText(p.name, `${p.where}.name`);
    p.descriptionOffset = strings.optional(p.src.description, `${p.where}.description`);
    p.categoryOffset = strings.optional(p.src.category, `${p.where}.category`);
    p.urlOffset = strings.optional(p.src.url, `${p.where}.url`);
  }
  const values = [];
  for (const p of properties) {
    const entries = [...p.values.values()].map((e) => ({ ...e, bytes: Buffer.from(e.name, 'utf8') }));
    entries.sort((a, b) => Buffer.compare(a.bytes, b.bytes));
    p.valueIndex = new Map();
    p.firstValueIndex = entries.length ? values.length : -1;
    for (const e of entries) {
      const where = `${p.where} value ${JSON.stringify(e.name)}`;
      const stored = e.stored !== undefined ? parseHex(e.stored, `${where}.stored`) : encodeStoredValue(e.name, p.storage, where);
      p.valueIndex.set(e.name, values.length);
      values.push({
        property: p, name: e.name,
        nameOffset: strings.addBytes(stored, p.storage),
        descriptionOffset: strings.optional(e.description, `${where}.description`),
        urlOffset: strings.optional(e.url, `${where}.url`),
      });
    }
    p.lastValueIndex = entries.length ? values.length - 1 : -1;
  }
  for (const [i, s] of list(model.strings, 'strings').entries()) strings.addText(String(s), `strings[${i}]`);

  // Profiles collection layout.
  let profilesLength = 0;
  for (const pr of profiles) {
    const idx = [...new Set(pr.uses.map(([prop, name]) => prop.valueIndex.get(name)))];
    if (pr.src.valueIndexes !== undefined) {
      pr.valueIndexes = list(pr.src.valueIndexes, `${pr.where}.valueIndexes`).map((x, k) => checkInt(x, 0, 0xffffffff, `${pr.where}.valueIndexes[${k}]`));
    } else {
      pr.valueIndexes = idx.sort((a, b) => a - b);
    }
    pr.offset = profilesLength;
    profilesLength += 9 + 4 * pr.valueIndexes.length;
  }
  const profileOffsetOf = (id, where) => {
    const pr = profileById.get(id);
    if (!pr) fail(`${where}: no profile with id ${id}`);
    return pr.offset;
  };

  // Component default profiles.
  for (const c of components) {
    if (c.src.defaultProfileOffset !== undefined) {
      c.defaultProfileOffset = checkInt(c.src.defaultProfileOffset, -2147483648, 2147483647, `${c.where}.defaultProfileOffset`);
    } else if (c.src.defaultProfile !== undefined) {
      const pr = profileById.get(c.src.defaultProfile);
      if (!pr) fail(`${c.where}.defaultProfile: no profile with id ${c.src.defaultProfile}`);
      if (pr.component !== c) fail(`${c.where}.defaultProfile: profile ${pr.id} belongs to component ${pr.component.name}`);
      c.defaultProfileOffset = pr.offset;
    } else {
      const pr = profiles.find((x) => x.component === c);
      if (!pr) fail(`${c.where}: no profile of this component to be its default (give defaultProfile or defaultProfileOffset)`);
      c.defaultProfileOffset = pr.offset;
    }
  }

  // Nodes: layout first (sizes do not depend on targets), then targets and positions.
  const nodesIn = list(model.nodes, 'nodes');
  const nodes = [];
  if (model.padding !== false) {
    nodes.push({ label: null, padding: true, where: 'padding node', first: 0, last: 0, window: 1, noMatch: { raw: 0 }, records: [], tableSize: 0, shape: 'empty', reserved: 0 });
  }
  const nodeByLabel = new Map();
  for (const [i, n] of nodesIn.entries()) {
    const where = `nodes[${i}]${n && n.label !== undefined ? ` (${JSON.stringify(n.label)})` : ''}`;
    if (!isObj(n)) fail(`${where}: expected an object`);
    if (typeof n.label !== 'string' || n.label === '') fail(`${where}.label: expected a non-empty text`);
    if (nodeByLabel.has(n.label)) fail(`${where}: duplicate node label`);
    const first = checkInt(n.first === undefined ? 0 : n.first, -32768, 32767, `${where}.first`);
    const last = checkInt(n.last === undefined ? first : n.last, -32768, 32767, `${where}.last`);
    // Hashes: texts, hex bytes or raw codes; the window length follows from the texts.
    let window = n.window;
    const hashes = list(n.hashes, `${where}.hashes`).map((h, k) => {
      const w = `${where}.hashes[${k}]`;
      if (!isObj(h)) fail(`${w}: expected {text|hex|code, next}`);
      if (!has(h, 'next')) fail(`${w}.next: missing (a node label or a profile id)`);
      let code; let source;
      if (has(h, 'code')) { code = checkInt(h.code, 0, 0xffffffff, `${w}.code`); source = `code ${code}`; } else {
        const bytes = has(h, 'text') ? Buffer.from(String(h.text), 'utf8') : has(h, 'hex') ? parseHex(h.hex, `${w}.hex`) : fail(`${w}: give text, hex or code`);
        if (window === undefined) window = bytes.length;
        if (bytes.length !== window) fail(`${w}: text of ${bytes.length} bytes in a node of window length ${window}`);
        code = windowHash(bytes);
        source = has(h, 'text') ? String(h.text) : `hex ${h.hex}`;
      }
      return { code, next: h.next, source, where: w };
    });
    if (window === undefined) window = n.records || hashes.length ? undefined : 1;
    if (window === undefined) fail(`${where}.window: missing (needed when hashes are given as codes)`);
    checkInt(window, n.allowAnyWindow ? 0 : 1, n.allowAnyWindow ? 255 : 128, `${where}.window`);
    const codes = new Set();
    for (const h of hashes) {
      if (codes.has(h.code)) fail(`${h.where}: hash ${h.code} (${h.source}) appears twice in the node`);
      codes.add(h.code);
    }
    let shape = n.shape;
    let records; let tableSize = 0;
    if (n.records !== undefined) {
      if (n.hashes !== undefined) fail(`${where}: give either hashes or records, not both`);
      tableSize = checkInt(n.tableSize === undefined ? 0 : n.tableSize, -2147483648, 2147483647, `${where}.tableSize`);
      records = list(n.records, `${where}.records`).map((r, k) => {
        const w = `${where}.records[${k}]`;
        if (!isObj(r)) fail(`${w}: expected {code|text, next}`);
        const code = has(r, 'code') ? checkInt(r.code, 0, 0xffffffff, `${w}.code`) : has(r, 'text') ? windowHash(String(r.text)) : fail(`${w}: give code or text`);
        return { code, next: r.next === undefined ? { raw: 0 } : r.next };
      });
      shape = records.length === 1 ? 'single' : tableSize > 0 ? 'table' : 'list';
    } else {
      if (shape === undefined) shape = n.tableSize !== undefined ? 'table' : hashes.length === 1 ? 'single' : 'list';
      if (shape === 'single') {
        if (hashes.length !== 1) fail(`${where}: a single-hash node has exactly one hash, not ${hashes.length}`);
        records = [{ code: hashes[0].code, next: hashes[0].next }];
      } else if (shape === 'list') {
        records = hashes.map((h) => ({ code: h.code, next: h.next })).sort((a, b) => a.code - b.code);
        if (records.length === 1) fail(`${where}: a sorted-list node with one hash would be read as a single-hash node`);
      } else if (shape === 'table') {
        tableSize = n.tableSize === undefined ? smallestPrimeAtLeast(hashes.length) : n.tableSize;
        records = layoutTable(hashes, tableSize, where);
        if (records.length === 1) fail(`${where}: a hash-table node of one record would be read as a single-hash node`);
      } else fail(`${where}.shape: ${JSON.stringify(shape)} is not single, list or table`);
    }
    const node = {
      label: n.label, where, src: n, first, last, window, noMatch: n.noMatch, records, tableSize, shape,
      reserved: checkInt(n.reserved === undefined ? 0 : n.reserved, 0, 255, `${where}.reserved`),
    };
    nodes.push(node);
    nodeByLabel.set(n.label, node);
  }
  let nodesLength = 0;
  for (const n of nodes) {
    n.offset = nodesLength;
    nodesLength += NODE_HEADER_SIZE + NODE_HASH_SIZE * n.records.length;
  }

  // Targets: a node label, a profile id, {node}, {profile} or {raw}.
  const resolve = (t, where, from) => {
    if (typeof t === 'string') t = { node: t };
    else if (typeof t === 'number') t = { profile: t };
    if (!isObj(t)) fail(`${where}: a target is a node label, a profile id, {node}, {profile} or {raw}`);
    if (has(t, 'raw')) return { value: checkInt(t.raw, -2147483648, 2147483647, `${where}.raw`) };
    if (has(t, 'profile')) return { value: -profileOffsetOf(t.profile, where), profile: t.profile };
    if (has(t, 'node')) {
      const node = nodeByLabel.get(t.node);
      if (!node) fail(`${where}: no node labelled ${JSON.stringify(t.node)}`);
      if (node.offset === 0) fail(`${where}: node ${JSON.stringify(t.node)} is at byte offset 0 of the nodes collection, where its offset would read as a leaf (keep the padding node)`);
      if (from) (node.parents || (node.parents = [])).push(from);
      return { value: node.offset, node };
    }
    return fail(`${where}: a target is a node label, a profile id, {node}, {profile} or {raw}`);
  };

  // Root nodes: one record per component header, in component and header order.
  const rootNodes = [];
  for (const c of components) {
    for (const h of c.headers) {
      if (h.performance === undefined) fail(`${h.where}.performance: missing (the root target of the performance graph)`);
      const root = { component: c, header: h, where: h.where };
      root.performance = resolve(h.performance, `${h.where}.performance`, null);
      root.predictive = h.predictive === undefined ? root.performance : resolve(h.predictive, `${h.where}.predictive`, null);
      for (const r of [root.performance, root.predictive]) if (r.node) { r.node.isRoot = true; r.node.component = r.node.component || c; }
      h.rootIndex = rootNodes.length;
      rootNodes.push(root);
    }
  }
  // Components reaching each node (for the default noMatch), breadth first from roots.
  const queue = nodes.filter((n) => n.component);
  const edgesOf = (n) => [n.noMatch, ...n.records.map((r) => r.next)].filter((t) => typeof t === 'string' || (isObj(t) && has(t, 'node')));
  while (queue.length) {
    const n = queue.shift();
    for (const t of edgesOf(n)) {
      const child = nodeByLabel.get(typeof t === 'string' ? t : t.node);
      if (child && !child.component) { child.component = n.component; queue.push(child); }
    }
  }
  for (const n of nodes) {
    const noMatch = n.noMatch !== undefined ? n.noMatch : n.component ? { raw: -n.component.defaultProfileOffset } : { raw: 0 };
    n.noMatchResolved = resolve(noMatch, `${n.where}.noMatch`, n);
    n.recordsResolved = n.records.map((r, k) => (r.runHead ? { code: 0, value: r.next.raw } : { code: r.code, ...resolve(r.next, `${n.where} hash ${k}.next`, n) }));
  }
  // No cycles: a walk must end at a leaf.
  const state = new Map();
  const visit = (n, path) => {
    if (state.get(n) === 2) return;
    if (state.get(n) === 1) fail(`nodes: cycle ${[...path, n].map((x) => JSON.stringify(x.label)).join(' -> ')}`);
    state.set(n, 1);
    for (const r of [n.noMatchResolved, ...n.recordsResolved]) if (r.node) visit(r.node, [...path, n]);
    state.set(n, 2);
  };
  for (const n of nodes) visit(n, []);
  // Positions: absolute for roots and unreferenced nodes, deltas from the parent otherwise.
  for (const n of nodes) {
    const wants = [];
    if (n.isRoot || !n.parents) wants.push({ first: n.first, last: n.last, why: n.isRoot ? 'as a root' : 'unreferenced' });
    for (const p of n.parents || []) wants.push({ first: n.first - p.first, last: n.last - p.last, why: `from ${JSON.stringify(p.label)}` });
    let stored = wants[0];
    if (n.src && (n.src.firstDelta !== undefined || n.src.lastDelta !== undefined)) {
      stored = { first: n.src.firstDelta === undefined ? stored.first : n.src.firstDelta, last: n.src.lastDelta === undefined ? stored.last : n.src.lastDelta };
    } else {
      const bad = wants.find((w) => w.first !== stored.first || w.last !== stored.last);
      if (bad) fail(`${n.where}: stored positions conflict: ${wants.map((w) => `${w.first},${w.last} ${w.why}`).join('; ')} (give firstDelta/lastDelta, or parents with equal ranges)`);
    }
    n.storedFirst = checkInt(stored.first, -32768, 32767, `${n.where} stored firstPosition`);
    n.storedLast = checkInt(stored.last, -32768, 32767, `${n.where} stored lastPosition`);
  }

  // Serialise the collections.
  const componentsBuf = Buffer.concat(components.map((c) => {
    const b = Buffer.alloc(11 + 8 * c.headers.length);
    b.writeUInt8(c.id, 0);
    b.writeInt32LE(c.nameOffset, 1);
    b.writeInt32LE(c.defaultProfileOffset, 5);
    b.writeUInt16LE(checkInt(c.headers.length, 0, 0xffff, `${c.where}.headers`), 9);
    c.headers.forEach((h, j) => { b.writeInt32LE(h.keyOffset, 11 + 8 * j); b.writeInt32LE(h.rootIndex, 15 + 8 * j); });
    return b;
  }));
  const mapsBuf = Buffer.alloc(MAP_SIZE * maps.length);
  mapOffsets.forEach((o, i) => mapsBuf.writeInt32LE(o, i * MAP_SIZE));
  const propertiesBuf = Buffer.alloc(PROPERTY_SIZE * properties.length);
  properties.forEach((p, i) => {
    const o = i * PROPERTY_SIZE;
    const s = p.src;
    propertiesBuf.writeUInt8(p.component.index, o);
    propertiesBuf.writeUInt8(checkInt(s.displayOrder === undefined ? 0 : s.displayOrder, 0, 255, `${p.where}.displayOrder`), o + 1);
    propertiesBuf.writeUInt8(flag(s, ['isMandatory', 'mandatory'], p.where), o + 2);
    propertiesBuf.writeUInt8(flag(s, ['isList', 'list'], p.where), o + 3);
    propertiesBuf.writeUInt8(flag(s, ['showValues'], p.where), o + 4);
    propertiesBuf.writeUInt8(flag(s, ['isObsolete', 'obsolete'], p.where), o + 5);
    propertiesBuf.writeUInt8(flag(s, ['show'], p.where), o + 6);
    propertiesBuf.writeUInt8(p.valueType, o + 7);
    let def = -1;
    if (s.defaultValueIndex !== undefined) def = checkInt(s.defaultValueIndex, -2147483648, 2147483647, `${p.where}.defaultValueIndex`);
    else if (s.default !== undefined && s.default !== null) def = p.valueIndex.get(valueKey(s.default));
    propertiesBuf.writeInt32LE(def, o + 8);
    propertiesBuf.writeInt32LE(p.nameOffset, o + 12);
    propertiesBuf.writeInt32LE(p.descriptionOffset, o + 16);
    propertiesBuf.writeInt32LE(p.categoryOffset, o + 20);
    propertiesBuf.writeInt32LE(p.urlOffset, o + 24);
    propertiesBuf.writeInt32LE(p.firstValueIndex, o + 28);
    propertiesBuf.writeInt32LE(p.lastValueIndex, o + 32);
    propertiesBuf.writeInt32LE(p.mapNames.length, o + 36);
    propertiesBuf.writeInt32LE(s.firstMapIndex !== undefined ? s.firstMapIndex : p.firstMapIndex, o + 40);
  });
  const valuesBuf = Buffer.alloc(VALUE_SIZE * values.length);
  values.forEach((v, i) => {
    const o = i * VALUE_SIZE;
    valuesBuf.writeInt16LE(v.property.index, o);
    valuesBuf.writeInt32LE(v.nameOffset, o + 2);
    valuesBuf.writeInt32LE(v.descriptionOffset, o + 6);
    valuesBuf.writeInt32LE(v.urlOffset, o + 10);
  });
  const profilesBuf = Buffer.alloc(profilesLength);
  for (const pr of profiles) {
    profilesBuf.writeUInt8(pr.component.index, pr.offset);
    profilesBuf.writeUInt32LE(pr.id, pr.offset + 1);
    profilesBuf.writeUInt32LE(pr.valueIndexes.length, pr.offset + 5);
    pr.valueIndexes.forEach((x, k) => profilesBuf.writeUInt32LE(x, pr.offset + 9 + 4 * k));
  }
  const rootsBuf = Buffer.alloc(ROOT_NODES_SIZE * rootNodes.length);
  rootNodes.forEach((r, i) => { rootsBuf.writeInt32LE(r.performance.value, i * 8); rootsBuf.writeInt32LE(r.predictive.value, i * 8 + 4); });
  const nodesBuf = Buffer.alloc(nodesLength);
  for (const n of nodes) {
    const o = n.offset;
    nodesBuf.writeInt32LE(n.noMatchResolved.value, o);
    nodesBuf.writeUInt8(n.reserved, o + 4);
    nodesBuf.writeInt16LE(n.storedFirst, o + 5);
    nodesBuf.writeInt16LE(n.storedLast, o + 7);
    nodesBuf.writeUInt8(n.window, o + 9);
    nodesBuf.writeInt32LE(n.recordsResolved.length, o + 10);
    nodesBuf.writeInt32LE(n.tableSize, o + 14);
    n.recordsResolved.forEach((r, k) => {
      nodesBuf.writeUInt32LE(r.code >>> 0, o + 18 + 8 * k);
      nodesBuf.writeInt32LE(r.value, o + 22 + 8 * k);
    });
  }
  const sortedProfiles = [...profiles].sort((a, b) => a.id - b.id);
  const profileOffsetsBuf = Buffer.alloc(PROFILE_OFFSET_SIZE * profiles.length);
  sortedProfiles.forEach((pr, i) => { profileOffsetsBuf.writeUInt32LE(pr.id, i * 8); profileOffsetsBuf.writeUInt32LE(pr.offset, i * 8 + 4); });

  const bodies = {
    strings: [strings.toBuffer(), strings.count],
    components: [componentsBuf, components.length],
    maps: [mapsBuf, maps.length],
    properties: [propertiesBuf, properties.length],
    values: [valuesBuf, values.length],
    profiles: [profilesBuf, profiles.length],
    rootNodes: [rootsBuf, rootNodes.length],
    nodes: [nodesBuf, nodes.length],
    profileOffsets: [profileOffsetsBuf, profiles.length],
  };

  // Header, with any raw overrides of the model applied last.
  const ov = model.header || {};
  if (!isObj(ov)) fail('header: expected an object of raw header fields');
  const header = Buffer.alloc(HEADER_SIZE);
  header.writeInt32LE(ov.formatMajor !== undefined ? ov.formatMajor : formatMajor, 0);
  header.writeInt32LE(ov.formatMinor !== undefined ? ov.formatMinor : formatMinor, 4);
  fixedBytes(model.producerData, 50, 'producerData').copy(header, 8);
  header.writeInt32LE(ov.nameOffset !== undefined ? ov.nameOffset : nameOffset, 58);
  fixedBytes(model.producerData2, 4, 'producerData2').copy(header, 62);
  for (const [d, o] of [[published, 66], [nextUpdate, 70]]) {
    header.writeInt16LE(d.year, o); header.writeUInt8(d.month, o + 2); header.writeUInt8(d.day, o + 3);
  }
  let start = HEADER_SIZE;
  const parts = [header];
  COLLECTIONS.forEach((name, i) => {
    const [buf, count] = bodies[name];
    const o = ov[name] || {};
    const at = 74 + 12 * i;
    header.writeUInt32LE(o.start !== undefined ? o.start >>> 0 : start, at);
    header.writeUInt32LE(o.length !== undefined ? o.length >>> 0 : buf.length, at + 4);
    header.writeUInt32LE(o.count !== undefined ? o.count >>> 0 : count, at + 8);
    parts.push(buf);
    start += buf.length;
  });
  return Buffer.concat(parts);
}

module.exports = {
  writeDataFile, windowHash, POWERS, HASH_MULTIPLIER, ModelError, HEADER_SIZE, COLLECTIONS,
  PSEUDO_HEADER_SEPARATOR,
};
