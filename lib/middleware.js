'use strict';
// Request middleware over a DeviceDetector: detects each request once, puts the result on
// the request (req.device by default) and asks the browser for the client hints the data
// wants through Accept-CH (and Critical-CH when asked to), with Vary naming the hints the
// response depends on. The same core serves node:http, Express and Connect (a
// (req, res, next) function) and the Fastify plugin in ./fastify.js; no framework is a
// dependency of the package.

const OPTION_NAMES = new Set(['detector', 'property', 'acceptCH', 'criticalCH', 'vary', 'onError']);

function detectorOf(options) {
  if (options.detector) return options.detector;
  // Every other option is the detector's own; its constructor refuses the unknown ones.
  const { DeviceDetector } = require('./device-detector');
  const own = {};
  for (const [k, v] of Object.entries(options)) if (!OPTION_NAMES.has(k)) own[k] = v;
  return new DeviceDetector(own);
}

// Header names as a lower-case list, from a header value (string, array, number or
// undefined).
function headerList(value) {
  if (value === undefined || value === null) return [];
  const text = Array.isArray(value) ? value.join(',') : String(value);
  return text.split(',').map((s) => s.trim().toLowerCase()).filter(Boolean);
}

// The names of `add` appended to the list header `current`, once each; "*" stays alone.
function mergeList(current, add) {
  const have = headerList(current);
  if (have.includes('*')) return '*';
  const out = Array.isArray(current) ? current.join(', ') : current === undefined || current === null ? '' : String(current);
  const extra = add.filter((name, i) => !have.includes(name) && add.indexOf(name) === i);
  if (!extra.length) return out;
  return out ? `${out}, ${extra.join(', ')}` : extra.join(', ');
}

// Validates the middleware's own options and returns the settings the core uses:
// {detector, property, acceptCH, critical(hints) → list, vary, onError}.
function settingsOf(options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('middleware options must be an object');
  const property = options.property === undefined ? 'device' : options.property;
  if (typeof property !== 'string' || !property) throw new TypeError('middleware option "property" must be a non-empty string');
  const { criticalCH = false } = options;
  let critical;
  if (criticalCH === false || criticalCH === undefined) critical = () => [];
  else if (criticalCH === true) critical = (hints) => hints;
  else if (Array.isArray(criticalCH)) {
    const named = criticalCH.map((h) => String(h).toLowerCase());
    critical = (hints) => hints.filter((h) => named.includes(h));
  } else throw new TypeError('middleware option "criticalCH" must be true, false or an array of hint header names');
  if (options.onError !== undefined && typeof options.onError !== 'function') throw new TypeError('middleware option "onError" must be a function');
  const detector = detectorOf(options);
  if (!detector || typeof detector.detect !== 'function' || typeof detector.acceptCH !== 'function') {
    throw new TypeError('middleware option "detector" must be a DeviceDetector');
  }
  return {
    detector,
    property,
    acceptCH: options.acceptCH !== false,
    vary: options.vary !== false,
    critical,
    onError: options.onError,
    plans: new Map(),
    planHints: null,
    acceptNames: [],
  };
}

const NO_HINTS = Object.freeze([]);
const PLAN_CACHE_SIZE = 256;

// What to add to the response for one answer of acceptCH and one set of hints read (a bit
// mask over the detector's hint headers): {accept, critical, vary} as lists of names and
// as header text, made once per combination and kept under `key`. Every reload gives the
// detector a new hintHeaders array, and a new array clears the cache.
function planOf(s, hints, key, accept, read) {
  const asked = headerList(accept);
  const names = [];
  for (let i = 0; i < hints.length && i < 31; i++) if (read & (1 << i)) names.push(hints[i]);
  const plan = {
    accept: asked.length ? asked : null,
    critical: asked.length && s.critical(asked).length ? s.critical(asked) : null,
    vary: s.vary && (names.length || asked.length) ? [...new Set([...names, ...asked])] : null,
  };
  plan.acceptText = plan.accept && plan.accept.join(', ');
  plan.criticalText = plan.critical && plan.critical.join(', ');
  plan.varyText = plan.vary && plan.vary.join(', ');
  if (s.plans.size >= PLAN_CACHE_SIZE) s.plans.clear();
  s.plans.set(key, plan);
  return plan;
}

// Sets the list header `name` to the plan's names merged into what the response has.
function addList(getHeader, setHeader, name, list, text) {
  const current = getHeader(name);
  setHeader(name, current === undefined ? text : mergeList(current, list));
}

// Detects `req` and sets the response headers through getHeader/setHeader (the shapes of
// node:http's ServerResponse and of Fastify's reply). Returns the result. Throws what
// detect throws, before any header is touched.
function handle(s, req, getHeader, setHeader) {
  const device = s.detector.detect(req);
  req[s.property] = device;
  // The response depends on the hints the request carried and on those asked for now,
  // which the browser sends from the next request on.
  const hints = s.detector.hintHeaders || NO_HINTS;
  let read = 0;
  const headers = req.headers || {};
  for (let i = 0; i < hints.length && i < 31; i++) if (headers[hints[i]] !== undefined) read |= 1 << i;
  if (s.planHints !== hints) {
    s.plans.clear();
    s.planHints = hints;
    s.acceptNames = Object.keys(device).filter((k) => k.endsWith('Accept-CH'));
  }
  // acceptCH depends only on the values of the Accept-CH properties and on the hints the
  // request carries, so its answer is kept with the plan for that combination.
  let key = String(read);
  if (s.acceptCH) for (const k of s.acceptNames) key += `|${device[k]}`;
  let plan = s.plans.get(key);
  if (!plan) plan = planOf(s, hints, key, s.acceptCH ? s.detector.acceptCH(device) : '', s.vary ? read : 0);
  if (plan.accept) addList(getHeader, setHeader, 'Accept-CH', plan.accept, plan.acceptText);
  if (plan.critical) addList(getHeader, setHeader, 'Critical-CH', plan.critical, plan.criticalText);
  if (plan.vary) addList(getHeader, setHeader, 'Vary', plan.vary, plan.varyText);
  return device;
}

// The (req, res, next) middleware. `options` is either {detector: DeviceDetector, ...} or
// the DeviceDetector's own options with the middleware's mixed in:
//   property   where the result goes on the request (default "device")
//   acceptCH   false to leave Accept-CH out (default true)
//   criticalCH true to repeat the asked hints in Critical-CH, or the hint names to repeat
//   vary       false to leave Vary alone (default true)
//   onError    (err, req, res, next) called when detection fails; by default the error
//              goes to next(err), or, with no next, the response ends with status 500
// Called without `next` (a plain node:http handler) it returns the result, or undefined
// when it has answered the request itself.
function middleware(options) {
  const s = settingsOf(options);
  const fn = function deviceDetection(req, res, next) {
    let device;
    try {
      device = handle(s, req, (n) => res.getHeader(n), (n, v) => res.setHeader(n, v));
    } catch (err) {
      if (s.onError) return s.onError(err, req, res, next);
      if (typeof next === 'function') return next(err);
      res.statusCode = 500;
      res.end();
      return undefined;
    }
    if (typeof next === 'function') next();
    return device;
  };
  fn.detector = s.detector;
  return fn;
}

module.exports = { middleware, settingsOf, handle, mergeList, headerList };
