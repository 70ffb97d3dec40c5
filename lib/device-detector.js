'use strict';
// DeviceDetector: detection of one request in one call. Opens a Hash engine on a data
// file (or a data file image in memory), takes a request, its headers or prefixed
// evidence, and gives a frozen plain object of typed values keyed by property name.
// Reloads replace the data through the engine's refresh, so detections in flight finish
// on the data they started with; a refused file leaves the old data serving.
//
// Detection goes through the direct addon (QuorvexDirect.node) when it is built, and
// through the object interface of DeviceDetectionHashEngineModule otherwise; both give
// the same results. The direct addon describes its data itself (property names, kinds,
// evidence keys, hint headers, components) and needs nothing of the object interface.
// The object interface path refreshes its one engine at a reload, after the direct
// addon's describe() has read the new data's description (when the addon loads), so the
// replaced data set is freed by the reload rather than left with an engine to V8.
//
// What a detector knows of its data (accepted keys, hint headers and bits, component
// names) is learnt anew from every data set it loads; the properties of its results are
// fixed when it is made.

const fs = require('node:fs');
const path = require('node:path');
const EventEmitter = require('node:events');
const { evidenceOf, isRequest, normaliseInput, keysRead, pairsRead } = require('./evidence');
const UNKNOWN_REASON = 'The reason for missing values is unknown.';
// Where the data's value means unknown the results give null, with this reason.
const UNKNOWN_VALUE_REASON = "The data's value for this property means unknown.";

const DEFAULT_DATA_FILE = path.join(__dirname, '..', 'data', 'default.hash');

const PRESETS = {
  MaxPerformance: 'setMaxPerformance', HighPerformance: 'setHighPerformance', LowMemory: 'setLowMemory',
  Balanced: 'setBalanced', BalancedTemp: 'setBalancedTemp',
};
// Servers detect often and load once: everything in memory, no file reads per request.
const DEFAULT_PRESET = 'MaxPerformance';

const OPTIONS = ['dataFile', 'data', 'preset', 'properties', 'performanceGraph', 'predictiveGraph', 'drift',
  'difference', 'concurrency', 'watch'];

const ACCEPT_CH_SUFFIX = 'Accept-CH';
// The hints present in the request, as a bit mask over `hintHeaders`; not enumerable.
const HINTS_PRESENT = Symbol('hintsPresent');
// The most arguments a request's keys and values go to the addon in (see _directValues).
const MOST_PAIR_ARGUMENTS = 1 + 2 * 256;

// A header name (an HTTP token).
const HEADER_NAME = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;

const METHODS = ['NONE', 'PERFORMANCE', 'COMBINED', 'PREDICTIVE'];

let moduleCache = null;
function objectInterface() {
  if (!moduleCache) moduleCache = require('../index.js');
  return moduleCache;
}

// The direct addon, or null when it is not built or QVX_DIRECT=0 asks for the object
// interface (read at each construction).
let directCache;
function directAddon() {
  if (process.env.QVX_DIRECT === '0') return null;
  if (directCache === undefined) {
    try { directCache = require('./direct-addon').load(); } catch { directCache = null; }
  }
  return directCache;
}

// The direct addon's describe(source, settings), which reads what a data set tells of
// itself and frees the data set before it returns; null when the addon does not load or
// predates it. Loaded whatever QVX_DIRECT says: the object interface describes a new
// data file with it before refreshing its engine, and detects with nothing of it.
let describerCache;
const DESCRIBE_SETTINGS = Object.freeze({ preset: 'LowMemory' });
function describer() {
  if (describerCache === undefined) {
    describerCache = null;
    try {
      const addon = require('./direct-addon').load();
      if (addon && typeof addon.describe === 'function') describerCache = addon.describe;
    } catch { describerCache = null; }
  }
  return describerCache;
}

function vectorToArray(v) {
  const out = [];
  for (let i = 0, n = v.size(); i < n; i++) out.push(v.get(i));
  return out;
}

function isBytes(v) { return v instanceof Uint8Array; }

// Sets an own data property whatever the name (a property name comes from the data file).
function define(object, name, value) {
  Object.defineProperty(object, name, { value, enumerable: true, writable: true, configurable: true });
}

function checkOptions(options) {
  if (options === undefined || options === null) return {};
  if (typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError('DeviceDetector options must be an object');
  }
  const unknown = Object.keys(options).filter((k) => !OPTIONS.includes(k));
  if (unknown.length) {
    throw new Error(`DeviceDetector: unknown option${unknown.length > 1 ? 's' : ''} ${unknown.map((k) => `"${k}"`).join(', ')} ` +
      `(known: ${OPTIONS.join(', ')})`);
  }
  const o = { ...options };
  if (o.dataFile !== undefined && o.data !== undefined) throw new Error('DeviceDetector: give dataFile or data, not both');
  if (o.dataFile !== undefined && typeof o.dataFile !== 'string') throw new TypeError('DeviceDetector: dataFile must be a path');
  if (o.data !== undefined && !isBytes(o.data)) throw new TypeError('DeviceDetector: data must be a Buffer or Uint8Array');
  if (o.preset !== undefined) {
    // Matched as property names are, without regard to letter case.
    const name = typeof o.preset === 'string' ? Object.keys(PRESETS).find((k) => k.toLowerCase() === o.preset.toLowerCase()) : undefined;
    if (!name) throw new Error(`DeviceDetector: unknown preset "${o.preset}" (known: ${Object.keys(PRESETS).join(', ')})`);
    o.preset = name;
  }
  if (o.properties !== undefined && o.properties !== null &&
    (!Array.isArray(o.properties) || o.properties.some((p) => typeof p !== 'string' || !p))) {
    throw new TypeError('DeviceDetector: properties must be an array of property names');
  }
  for (const k of ['performanceGraph', 'predictiveGraph']) {
    if (o[k] !== undefined && typeof o[k] !== 'boolean') throw new TypeError(`DeviceDetector: ${k} must be true or false`);
  }
  for (const k of ['drift', 'difference']) {
    if (o[k] !== undefined && (!Number.isInteger(o[k]) || o[k] < 0 || o[k] > 0x7fffffff)) {
      throw new TypeError(`DeviceDetector: ${k} must be a whole number from 0`);
    }
  }
  if (o.concurrency !== undefined && (!Number.isInteger(o.concurrency) || o.concurrency < 1 || o.concurrency > 65535)) {
    throw new TypeError('DeviceDetector: concurrency must be a whole number from 1 to 65535');
  }
  if (o.watch !== undefined && typeof o.watch !== 'boolean' &&
    !(o.watch && typeof o.watch === 'object' && (o.watch.debounce === undefined || Number.isFinite(o.watch.debounce)))) {
    throw new TypeError('DeviceDetector: watch must be true, false or { debounce: milliseconds }');
  }
  if (o.watch && o.data !== undefined) throw new Error('DeviceDetector: watch needs dataFile, not data');
  return o;
}

// Refuses a path that names no data file with a message of its own: the engine would
// report a directory as a lack of memory and an empty file as a format error. Returns
// nothing; the engine still checks the contents.
function checkDataFile(file) {
  const refuse = (why) => new Error(`DeviceDetector: the data file ${file} was refused: ${why}`);
  const denied = (e) => e.code === 'EACCES' || e.code === 'EPERM';
  let st;
  try {
    st = fs.statSync(file);
  } catch (e) {
    if (e.code === 'ENOENT' || e.code === 'ENOTDIR') throw refuse('it does not exist');
    if (denied(e)) throw refuse('it cannot be read (permission denied)');
    throw refuse(`it cannot be read (${e.code || e.message})`);
  }
  // Stat and access open nothing: a FIFO named by mistake is refused, not waited on.
  if (st.isDirectory()) throw refuse('it is a directory, not a file');
  if (!st.isFile()) throw refuse('it is not a regular file');
  try {
    fs.accessSync(file, fs.constants.R_OK);
  } catch (e) {
    throw refuse(denied(e) ? 'it cannot be read (permission denied)' : `it cannot be read (${e.code || e.message})`);
  }
  if (st.size === 0) throw refuse('it is empty');
}

// The type of a property's values as the results give them.
function kindOf(meta) {
  if (meta.getIsList()) return 'list';
  const t = String(meta.getType());
  if (t === 'bool') return 'bool';
  if (t === 'int') return 'int';
  if (t === 'double') return 'double';
  if (t.endsWith('[]')) return 'list';
  return 'string';
}

// What the detector learns of a data set through the object interface, in the shape the
// direct addon's describe() gives: every property with its kind and component, the
// evidence keys (lower case), the client-hint headers the data asks for (sorted), the
// component names, the product and the publication date as [year, month, day].
function describe(engine) {
  const md = engine.getMetaData();
  const props = md.getProperties();
  const properties = [];
  const acceptValues = new Set();
  for (let i = 0, n = props.getSize(); i < n; i++) {
    const p = props.getByIndex(i);
    const name = p.getName();
    let component = null;
    try { const c = md.getComponentForProperty(p); component = c ? c.getName() : null; } catch { component = null; }
    properties.push({ name, kind: kindOf(p), component });
    if (name.endsWith(ACCEPT_CH_SUFFIX)) {
      const values = md.getValuesForProperty(p);
      for (let j = 0, m = values ? values.getSize() : 0; j < m; j++) {
        const v = values.getByIndex(j);
        if (!v) continue;
        for (const h of String(v.getName()).split(',')) if (HEADER_NAME.test(h.trim())) acceptValues.add(h.trim().toLowerCase());
      }
    }
  }
  // The hints are the headers the engine reads that the Accept-CH values name, and its
  // other "sec-ch-" headers; a value that names no header the engine reads (a
  // placeholder for none) names no hint.
  const keys = [];
  const hints = new Set();
  for (const key of vectorToArray(engine.getKeys())) {
    const dot = key.indexOf('.');
    let name = key.slice(dot + 1);
    if (/^http_/i.test(name)) name = name.slice(5);
    const lower = `${key.slice(0, dot)}.${name}`.toLowerCase();
    if (!keys.includes(lower)) keys.push(lower);
    if (lower.startsWith('header.') && (lower.startsWith('header.sec-ch-') || acceptValues.has(name.toLowerCase()))) {
      hints.add(name.toLowerCase());
    }
  }
  const componentNames = [];
  const components = md.getComponents();
  for (let i = 0, n = components.getSize(); i < n; i++) {
    const c = components.getByIndex(i);
    componentNames.push(c ? c.getName() : null);
  }
  const published = engine.getPublishedTime();
  return { properties, keys, hintHeaders: [...hints].sort(), componentNames, product: engine.getProduct(),
    published: [published.getYear(), published.getMonth(), published.getDay()] };
}

// The names of the properties of every result: those asked for in the data's spelling
// (all the data's when none were), then the data's Accept-CH properties not among them.
// Throws for a name the data lacks.
function resultNames(info, asked) {
  const all = info.properties.map((p) => p.name);
  if (!asked) return all;
  const byLower = new Map(all.map((n) => [n.toLowerCase(), n]));
  const missing = asked.filter((p) => !byLower.has(p.toLowerCase()));
  if (missing.length) {
    throw new Error(`DeviceDetector: the data has no propert${missing.length > 1 ? 'ies' : 'y'} ` +
      `${missing.map((p) => `"${p}"`).join(', ')}`);
  }
  const names = [...new Set(asked.map((p) => byLower.get(p.toLowerCase())))];
  for (const n of all) if (n.endsWith(ACCEPT_CH_SUFFIX) && !names.includes(n)) names.push(n);
  return names;
}

// The lower-case names of those of the properties the described data has: what an
// engine opened on it with the names as its selection gives.
function servedNames(names, info) {
  const has = new Set(info.properties.map((p) => p.name.toLowerCase()));
  return new Set(names.map((n) => n.toLowerCase()).filter((n) => has.has(n)));
}

function sameNames(a, b) {
  if (a.size !== b.size) return false;
  for (const n of a) if (!b.has(n)) return false;
  return true;
}

// An Error for a refused data source, with the engine's error as its cause.
function refused(source, e) {
  const what = typeof source === 'string' ? `data file ${source}` : 'data image';
  const err = new Error(`DeviceDetector: the ${what} was refused: ${e.message}`);
  err.cause = e;
  return err;
}

// True where the data's value means unknown: "Unknown" (every value of a list or of a
// text property with several values), and for an Accept-CH list of hints also none.
function isUnknown(value, acceptCH) {
  if (typeof value === 'string') {
    if (acceptCH && value === '') return true;
    return value === 'Unknown' || (value.includes('|') && value.split('|').every((v) => v === 'Unknown'));
  }
  if (Array.isArray(value)) return value.length === 0 || value.every((v) => v === 'Unknown' || (acceptCH && v === ''));
  return false;
}

// Gathers the values of one result for the direct addon: one call instead of one
// Node-API call per element.
function collectValues(...values) { return values; }

// The direct addon's assembling function for a data set: from the arrays of values of
// each of its `components` (the arguments c0, c1, ...) and the device id, the array of
// values of a result. `layout` gives per result property [component, position] in
// those arrays, or null for a property the data lacks.
function valueAssembler(layout, components) {
  const at = (e) => {
    if (e === null) return 'null';
    const [c, i] = e;
    if (!Number.isInteger(c) || !Number.isInteger(i) || c < 0 || c >= components || i < 0) throw new Error('a bad layout of values');
    return `c${c}[${i}]`;
  };
  const params = Array.from({ length: components }, (_, c) => `c${c}`);
  // eslint-disable-next-line no-new-func
  return new Function(...params, 'id', `return [${[...layout.map(at), 'id'].join(', ')}];`);
}

// A function that makes a result from the direct addon's array of values (property
// order, then the device id): one object literal with the names written in, so every
// result shares one shape and no name string is made per request.
function resultMaker(names) {
  // "__proto__" as a plain key would set the prototype; computed, it is a property.
  const fields = names.map((n, i) => `${n === '__proto__' ? `[${JSON.stringify(n)}]` : JSON.stringify(n)}: v[${i}]`);
  fields.push(`deviceId: v[${names.length}]`);
  // eslint-disable-next-line no-new-func
  return new Function('v', `return { ${fields.join(', ')} };`);
}

// True when a description gives the evidence keys, hint headers and component names a
// detector has already learnt, in the same order. A reload of the same kind of data then
// keeps what it learnt and makes nothing that outlives the reload: what a reload keeps,
// V8 copies and moves to its old generation, and a server reloading often grows its
// heaps by it.
function learnedAlike(detector, info) {
  const sameList = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
  if (info.keys.length !== detector._accepted.size) return false;
  let i = 0;
  for (const key of detector._accepted) if (key !== info.keys[i++]) return false;
  return sameList(info.hintHeaders, detector._hintHeaders) && sameList(info.componentNames, detector._componentNames);
}

class DeviceDetector extends EventEmitter {
  constructor(options) {
    super();
    const o = checkOptions(options);
    this._options = o;
    this._preset = o.preset || DEFAULT_PRESET;
    this._dataFile = o.data !== undefined ? null : path.resolve(o.dataFile !== undefined ? o.dataFile : DEFAULT_DATA_FILE);
    this._watcher = null;
    this._timer = null;
    this._closed = false;
    this._direct = null;
    this._served = null;
    this._callsOpen = 0;
    const source = this._dataFile !== null ? this._dataFile : o.data;

    // The data's own property list decides which requested names exist; the Accept-CH
    // properties are always computed, since acceptCH reads them.
    let info;
    let names;
    const direct = directAddon();
    if (direct) {
      const settings = { preset: this._preset };
      for (const k of ['performanceGraph', 'predictiveGraph', 'drift', 'difference', 'concurrency']) {
        if (o[k] !== undefined) settings[k] = o[k];
      }
      // [hints present, where the kept values go plus one], written by every detection.
      this._mask = new Uint32Array(2);
      // The arrays of values the addon keeps, at the positions it gives, and the frozen
      // results made of them.
      this._keptValues = [];
      this._keptResults = [];
      if (typeof source === 'string') checkDataFile(source);
      try {
        this._direct = new direct.Detector(source, settings, null, this._mask);
      } catch (e) {
        throw refused(source, e);
      }
      info = this._direct.describe();
      names = resultNames(info, o.properties);
      if (o.properties) {
        // The engine computes the properties of the results only.
        try { info = this._direct.prepare(source, names); } catch (e) { throw refused(source, e); }
        this._direct.commit();
      }
      this._direct.select(names, collectValues, valueAssembler);
      this._make = resultMaker(names);
    } else {
      const m = objectInterface();
      this._config = new m.ConfigHashSwig();
      this._config[PRESETS[this._preset]]();
      if (o.performanceGraph !== undefined) this._config.setUsePerformanceGraph(o.performanceGraph);
      if (o.predictiveGraph !== undefined) this._config.setUsePredictiveGraph(o.predictiveGraph);
      if (o.drift !== undefined) this._config.setDrift(o.drift);
      if (o.difference !== undefined) this._config.setDifference(o.difference);
      if (o.concurrency !== undefined) this._config.setConcurrency(o.concurrency);
      if (o.properties) {
        // The names are checked against the data before the engine is opened with them.
        info = this._describe(source);
        names = resultNames(info, o.properties);
        this._served = this._open(source, names);
      } else {
        this._served = this._open(source, null);
        info = describe(this._served);
        names = resultNames(info, null);
      }
      this._engineNames = servedNames(names, info);
      this._evidence = new m.EvidenceDeviceDetectionSwig();
    }
    // The property selection of every data set loaded: the result properties when some
    // were named, all the data's otherwise.
    this._selection = o.properties ? names : null;
    // What a new data file must have: the names asked for, or every property of the
    // first data when none were named. The Accept-CH properties added above are not
    // required; without them acceptCH gives the empty text.
    this._required = o.properties ? names.slice(0, new Set(o.properties.map((p) => p.toLowerCase())).size) : names.slice();
    this._names = Object.freeze(names);
    const byName = new Map(info.properties.map((p) => [p.name, p]));
    this._kinds = names.map((n) => byName.get(n).kind);
    this._components = names.map((n) => byName.get(n).component);
    this._acceptIndexes = names.map((n, i) => (n.endsWith(ACCEPT_CH_SUFFIX) ? i : -1)).filter((i) => i >= 0);
    this._learn(info);
    if (o.watch) this._watch(typeof o.watch === 'object' && o.watch.debounce !== undefined ? o.watch.debounce : 200);
  }

  // Takes what depends on the data set served from its description: the evidence keys
  // read, the hint headers with their bits, the component names.
  _learn(info) {
    this._accepted = new Set(info.keys);
    this._hintHeaders = Object.freeze(info.hintHeaders.slice());
    this._hintBits = new Map(info.hintHeaders.slice(0, 31).map((h, i) => [h, 1 << i]));
    this._headerNames = Object.freeze([...this._accepted].filter((k) => k.startsWith('header.')).map((k) => k.slice(7)));
    this._componentNames = info.componentNames;
  }

  // What a data source tells of itself, for the object interface, before anything is
  // opened with it for serving: read by the direct addon, whose data set is gone when it
  // returns, else by an engine opened for the purpose and left to the collector (it
  // reports its data set's size, so V8 collects it among the first). Throws an Error
  // naming the file when it is refused.
  _describe(source) {
    const read = describer();
    if (!read) return describe(this._open(source, null));
    if (typeof source === 'string') checkDataFile(source);
    try {
      // The description is the same under every preset; LowMemory reads from a file only
      // what it needs (1 ms where loading the whole default data takes 13).
      return read(source, DESCRIBE_SETTINGS);
    } catch (e) {
      throw refused(source, e);
    }
  }

  // The object interface engine, as detect and explain take it at their start and hand
  // it to _process: the calls in between are counted, so that a reload from a getter of
  // their input leaves the engine they hold as it is.
  get _engine() {
    this._callsOpen++;
    return this._served;
  }

  // Serves the source's data on the object interface, its description read: the engine
  // is refreshed, with its configuration and property selection, so that the replaced
  // data set is freed by the refresh (or by the last results that still hold it). A new
  // engine is opened instead when a call holds the engine (the reload comes from a getter
  // of its input: the call finishes on the data it started with), and when the new data
  // lacks a selected property or has one back (a refresh keeps the properties the engine
  // has, and would narrow the later reloads). Throws an Error naming the file when it is
  // refused, the served data unchanged.
  _replace(source, info) {
    const names = servedNames(this._selection || this._names, info);
    if (this._callsOpen > 0 || !sameNames(names, this._engineNames)) {
      this._served = this._open(source, this._selection);
      // Calls open now hold the replaced engine; those after this one count afresh.
      this._callsOpen = 0;
    } else {
      if (typeof source === 'string') checkDataFile(source);
      try {
        if (typeof source === 'string') this._served.refreshData(source);
        else this._served.refreshData(source, source.length);
      } catch (e) {
        throw refused(source, e);
      }
    }
    this._engineNames = names;
  }

  // A new engine on a path or a data image with the detector's configuration, limited to
  // the names (all when null). Throws an Error naming the file when it is refused.
  _open(source, names) {
    const m = objectInterface();
    let required;
    if (names) {
      const v = new m.VectorStringSwig();
      for (const n of names) v.add(n);
      required = new m.RequiredPropertiesConfigSwig(v);
    } else required = new m.RequiredPropertiesConfigSwig();
    if (typeof source === 'string') checkDataFile(source);
    try {
      if (typeof source === 'string') return new m.EngineHashSwig(source, this._config, required);
      return new m.EngineHashSwig(source, source.length, this._config, required);
    } catch (e) {
      throw refused(source, e);
    }
  }

  /** The names of the properties each result holds, in result order. */
  get properties() { return this._names; }

  /** Lower-case header names of the client hints the data asks for (for Vary). */
  get hintHeaders() { return this._hintHeaders; }

  /**
   * Lower-case names of the request headers the data reads: the User-Agent and the client
   * hints. A response that depends on the detection varies on them.
   */
  get headerNames() { return this._headerNames; }

  /** The data file being served, or null for a data image. */
  get dataFile() { return this._dataFile; }

  /** True when detections go through the direct addon, false for the object interface. */
  get direct() { return this._direct !== null; }

  /** The preset the engine was built with. */
  get preset() { return this._preset; }

  _hintMask(evidence) {
    let mask = 0;
    for (const key of Object.keys(evidence)) {
      if (key.startsWith('header.')) {
        const bit = this._hintBits.get(key.slice(7));
        if (bit) mask |= bit;
      }
    }
    return mask;
  }

  // Object interface results of the engine for the evidence pairs.
  _process(engine, evidence) {
    // The call has its engine: a reload from here on may refresh it.
    if (this._callsOpen > 0) this._callsOpen--;
    const ev = this._evidence;
    ev.clear();
    for (const k of Object.keys(evidence)) ev.set(k, evidence[k]);
    return engine.process(ev);
  }

  _value(results, i) {
    const name = this._names[i];
    let v;
    switch (this._kinds[i]) {
      case 'bool': v = results.getValueAsBool(name); break;
      case 'int': v = results.getValueAsInteger(name); break;
      case 'double': v = results.getValueAsDouble(name); break;
      case 'list': v = results.getValues(name); break;
      default: v = results.getValueAsString(name);
    }
    // The object interface gives no message where the reason is unknown; the engine's
    // own text for that reason keeps both paths alike.
    if (!v.hasValue()) return { value: null, reason: v.getNoValueMessage() || UNKNOWN_REASON };
    const value = this._kinds[i] === 'list' ? Object.freeze(vectorToArray(v.getValue())) : v.getValue();
    if (Array.isArray(value) && value.length === 0) return { value: null, reason: UNKNOWN_REASON };
    // Where the data's value means unknown the result holds null, as on the direct path;
    // a typed value is judged by its text.
    const text = typeof value === 'string' || Array.isArray(value) ? value : results.getValueAsString(name).getValue();
    if (isUnknown(text, name.endsWith(ACCEPT_CH_SUFFIX))) return { value: null, reason: UNKNOWN_VALUE_REASON };
    return { value, reason: null };
  }

  /**
   * Detects one request: a headers object, a request (node:http's, or a fetch Request),
   * a User-Agent string, a WHATWG Headers or a Map of headers, or an evidence object with
   * "header.", "cookie." and "query." keys. Returns a frozen object of the property
   * values (null where there is none) and deviceId.
   */
  detect(request) {
    if (this._direct !== null) return this._directResult(this._directValues(request));
    const input = normaliseInput(request);
    // The engine of the call's start: a getter of the input may reload.
    const engine = this._engine;
    const evidence = evidenceOf(input, this._accepted);
    const results = this._process(engine, evidence);
    const out = {};
    for (let i = 0; i < this._names.length; i++) define(out, this._names[i], this._value(results, i).value);
    define(out, 'deviceId', results.getDeviceId());
    Object.defineProperty(out, HINTS_PRESENT, { value: this._hintMask(evidence) });
    return Object.freeze(out);
  }

  // The direct addon's array of values for a request of any form detect takes. A
  // User-Agent alone (a string, or a headers object of that one header) goes as one
  // text: the addon has no names to read and fold.
  _directValues(request) {
    const direct = this._direct;
    if (typeof request === 'string') return direct.detectText(request);
    const input = normaliseInput(request);
    if (isRequest(input)) {
      const url = input.url;
      const q = typeof url === 'string' ? url.indexOf('?') : -1;
      const query = q >= 0 ? url.slice(q + 1) : undefined;
      const { headers } = input;
      if (Array.isArray(headers)) return direct.detect(headers, undefined, query);
      // A server's request: its kept headers are read here, before the call (a getter
      // of them that reloads leaves the call on the new data), and go in its arguments.
      const pairs = pairsRead(headers, this._accepted, query);
      if (pairs.length === 3 && query === undefined && typeof pairs[2] === 'string' &&
        (pairs[1] === 'user-agent' || pairs[1] === 'User-Agent')) return direct.detectText(pairs[2]);
      if (pairs.length <= MOST_PAIR_ARGUMENTS) return direct.detectPairs(...pairs);
      // Thousands of spellings of the keys read (a made-up object: node:http folds
      // names) would overflow the call's stack: the values read go as an object instead.
      const read = Object.create(null);
      const names = [];
      for (let i = 1; i < pairs.length; i += 2) { read[pairs[i]] = pairs[i + 1]; names.push(pairs[i]); }
      return direct.detect(read, names, query);
    }
    // Only the keys the data may read go to the addon, which reads their values itself.
    // Keys go with a plain object only: the addon judges anything else.
    if (input === null || typeof input !== 'object' || Array.isArray(input)) return direct.detect(input);
    const keys = keysRead(input, this._accepted);
    if (keys.length === 1 && (keys[0] === 'user-agent' || keys[0] === 'User-Agent')) {
      const ua = input[keys[0]];
      if (typeof ua === 'string') return direct.detectText(ua);
      // Any other value is read by the addon's rules, from the value read here: a
      // getter runs once.
      return direct.detect({ [keys[0]]: ua }, keys);
    }
    return direct.detect(input, keys);
  }

  // The frozen result of what the direct addon gives: an array of values, or for a
  // detection of profiles seen before (without overrides) the position of the array
  // kept for them in _keptValues. A new array the addon keeps comes with its position
  // (plus one) in mask[1]; a kept one the addon moves, with where it goes. The frozen
  // result made of a kept array, for requests without hints present, is kept at the
  // same position in _keptResults and given again: a repeated device costs a load. A
  // result that carries hints present goes with its kept array (_keptHinted).
  _directResult(given) {
    const hints = this._mask[0];
    const keepAt = this._mask[1];
    const results = this._keptResults;
    if (typeof given === 'number') {
      let out = results[given];
      if (keepAt !== 0) {
        this._keptValues[keepAt - 1] = this._keptValues[given];
        results[keepAt - 1] = out;
      }
      if (hints === 0 && out !== undefined) return out;
      const values = this._keptValues[given];
      if (hints !== 0) return this._keptHinted(values, hints);
      out = Object.freeze(this._make(values));
      results[given] = out;
      if (keepAt !== 0) results[keepAt - 1] = out;
      return out;
    }
    if (keepAt !== 0) {
      this._keptValues[keepAt - 1] = given;
      results[keepAt - 1] = undefined;
    }
    if (hints !== 0) return keepAt !== 0 ? this._keptHinted(given, hints) : this._hinted(given, hints);
    const out = Object.freeze(this._make(given));
    if (keepAt !== 0) results[keepAt - 1] = out;
    return out;
  }

  // The result carrying the hints present of a kept array of values: the last one made
  // goes with the array, after its values and device id, and is given again while the
  // requests of those profiles carry the same hints (a browser sends the same ones
  // each time), so such a request, too, costs no new object.
  _keptHinted(values, hints) {
    const at = this._names.length + 1;
    const last = values[at];
    if (last !== undefined && last[HINTS_PRESENT] === hints) return last;
    const out = this._hinted(values, hints);
    values[at] = out;
    return out;
  }

  // A result of the values that carries the hints present.
  _hinted(values, hints) {
    const out = this._make(values);
    Object.defineProperty(out, HINTS_PRESENT, { value: hints });
    return Object.freeze(out);
  }

  /**
   * The values of detect with the reasons for missing values and the match details, in
   * one shape on both paths: { values, deviceId, noValueReasons: {Name: text}, method,
   * difference, drift, iterations, matchedNodes, components: [{ index, name, profileId }],
   * matches: [{ deviceId, method, difference, drift, matchedUserAgent }], evidence }.
   */
  explain(request) {
    const input = normaliseInput(request);
    if (this._direct) {
      if (isRequest(input)) {
        const url = input.url;
        const q = typeof url === 'string' ? url.indexOf('?') : -1;
        return this._direct.explain(input.headers, undefined, q >= 0 ? url.slice(q + 1) : undefined);
      }
      return this._direct.explain(input);
    }
    // The engine of the call's start: a getter of the input may reload.
    const engine = this._engine;
    const evidence = evidenceOf(input, this._accepted);
    const results = this._process(engine, evidence);
    const values = {};
    const noValueReasons = {};
    for (let i = 0; i < this._names.length; i++) {
      const { value, reason } = this._value(results, i);
      define(values, this._names[i], value);
      if (reason !== null) define(noValueReasons, this._names[i], reason);
    }
    const deviceId = results.getDeviceId();
    const ids = deviceId.split('-');
    const components = this._componentNames.map((name, index) => ({
      index, name, profileId: ids[index] !== undefined && ids[index] !== '' ? Number(ids[index]) : null,
    }));
    const matches = [];
    for (let i = 0, n = results.getUserAgents(); i < n; i++) {
      matches.push({
        deviceId: results.getDeviceId(i), method: METHODS[results.getMethod(i)] || String(results.getMethod(i)),
        difference: results.getDifference(i), drift: results.getDrift(i), matchedUserAgent: results.getUserAgent(i) || null,
      });
    }
    return {
      values, deviceId, noValueReasons,
      method: METHODS[results.getMethod()] || String(results.getMethod()),
      difference: results.getDifference(), drift: results.getDrift(),
      iterations: results.getIterations(), matchedNodes: results.getMatchedNodes(),
      components, matches, evidence,
    };
  }

  /**
   * The Accept-CH header value the data asks for with this result: the hints named by
   * its "...Accept-CH" properties that the request did not carry, comma separated; the
   * empty text when there are none.
   */
  acceptCH(result) {
    if (result === null || typeof result !== 'object') throw new TypeError('acceptCH takes a result of detect');
    const present = typeof result[HINTS_PRESENT] === 'number' ? result[HINTS_PRESENT] : 0;
    const seen = new Set();
    const out = [];
    for (const i of this._acceptIndexes) {
      const v = result[this._names[i]];
      if (typeof v !== 'string') continue;
      for (const part of v.split(',')) {
        const h = part.trim().toLowerCase();
        if (seen.has(h) || !this._hintBits.has(h)) continue;
        seen.add(h);
        if (present & this._hintBits.get(h)) continue;
        out.push(h);
      }
    }
    return out.join(',');
  }

  /**
   * Replaces the data: from the detector's own file (no argument), another file, or a
   * data image. Synchronous. A file that cannot be used (damaged, truncated, without a
   * property the detector gives) is refused with an Error naming it, and the old data
   * goes on serving. Emits 'reload' with { source, product, published, milliseconds }.
   */
  reload(fileOrBuffer) {
    const started = process.hrtime.bigint();
    let source = fileOrBuffer;
    if (source === undefined) {
      if (this._dataFile === null) throw new Error('DeviceDetector: reload() needs a file or data: this detector was built from a data image');
      source = this._dataFile;
    } else if (typeof source === 'string') source = path.resolve(source);
    else if (!isBytes(source)) throw new TypeError('DeviceDetector: reload takes a path, a Buffer or a Uint8Array');
    const what = typeof source === 'string' ? `data file ${source}` : 'data image';
    // The new data is opened whole (direct) or described (object interface) and checked
    // before the served data is touched.
    let info;
    if (this._direct) {
      if (typeof source === 'string') checkDataFile(source);
      try { info = this._direct.prepare(source, this._selection); } catch (e) { throw refused(source, e); }
    } else {
      info = this._describe(source);
    }
    const kinds = new Map(info.properties.map((p) => [p.name, p.kind]));
    const lacking = this._required.filter((n) => !kinds.has(n));
    const changed = this._names.filter((n, i) => kinds.has(n) && kinds.get(n) !== this._kinds[i]);
    if (lacking.length || changed.length) {
      if (this._direct) this._direct.discard();
      const parts = [];
      if (lacking.length) parts.push(`it has no ${lacking.join(', ')}`);
      if (changed.length) parts.push(`it changes the type of ${changed.join(', ')}`);
      throw new Error(`DeviceDetector: the ${what} was refused: ${parts.join('; ')}`);
    }
    // The object interface's engine keeps its property selection through the refresh.
    if (this._direct) {
      this._direct.commit();
      // Positions start again with the new data set's values.
      this._keptValues = [];
      this._keptResults = [];
    } else this._replace(source, info);
    if (!this._direct || !learnedAlike(this, info)) this._learn(info);
    const [year, month, day] = info.published;
    const detail = {
      source: typeof source === 'string' ? source : null,
      product: info.product,
      published: new Date(Date.UTC(year, month - 1, day)),
      milliseconds: Number(process.hrtime.bigint() - started) / 1e6,
    };
    this.emit('reload', detail);
    return detail;
  }

  _watch(debounce) {
    const dir = path.dirname(this._dataFile);
    const base = path.basename(this._dataFile);
    let last = null;
    try { last = fs.statSync(this._dataFile); } catch { last = null; }
    // A failure of the watch goes to the 'error' listeners, or, with none, becomes a
    // process warning: it is never thrown from a timer, nor lost.
    const report = (e) => {
      if (this.listenerCount('error') > 0) this.emit('error', e);
      else process.emitWarning(e.message, 'DeviceDetectorWarning');
    };
    const fire = () => {
      this._timer = null;
      if (this._closed) return;
      let st;
      try { st = fs.statSync(this._dataFile); } catch { return; } // gone for now: the next event brings it back
      if (last && st.ino === last.ino && st.size === last.size && st.mtimeMs === last.mtimeMs) return;
      last = st;
      try {
        this.reload();
      } catch (e) {
        report(e);
      }
    };
    this._watcher = fs.watch(dir, { persistent: false }, (event, name) => {
      if (name !== null && name !== undefined && String(name) !== base) return;
      if (this._timer) clearTimeout(this._timer);
      this._timer = setTimeout(fire, debounce);
      if (this._timer.unref) this._timer.unref();
    });
    this._watcher.on('error', report);
  }

  /** Stops watching the data file. Detection goes on working. */
  close() {
    this._closed = true;
    if (this._timer) { clearTimeout(this._timer); this._timer = null; }
    if (this._watcher) { this._watcher.close(); this._watcher = null; }
  }
}

module.exports = { DeviceDetector, PRESETS, DEFAULT_PRESET, DEFAULT_DATA_FILE, OPTIONS, HINTS_PRESENT };
