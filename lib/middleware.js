'use strict';
// Request middleware over a DeviceDetector: detects each request once, puts the result on
// the request (req.device by default) and asks the browser for the client hints the data
// wants through Accept-CH (and Critical-CH when asked to), with Vary naming the request
// headers the detection reads. The same core serves node:http, Express and Connect (a
// (req, res, next) function) and the Fastify plugin in ./fastify.js; no framework is a
// dependency of the package.

const { DeviceDetector, HINTS_PRESENT, OPTIONS } = require('./device-detector');

const OPTION_NAMES = new Set(['detector', 'property', 'acceptCH', 'criticalCH', 'vary', 'onError']);

// With a detector given, every other option must be the middleware's own: the
// detector's options (dataFile, watch, ...) would be dropped in silence.
function refuseDetectorOptions(options) {
  for (const [k, v] of Object.entries(options)) {
    if (OPTION_NAMES.has(k) || v === undefined) continue;
    if (OPTIONS.includes(k)) {
      throw new Error(`middleware: option "${k}" is the DeviceDetector's and has no effect with a given detector; ` +
        'set it where the detector is made');
    }
    throw new Error(`middleware: unknown option "${k}" (known with a detector: ${[...OPTION_NAMES].join(', ')})`);
  }
}

function detectorOf(options) {
  if (options.detector) {
    refuseDetectorOptions(options);
    return options.detector;
  }
  // Every other option is the detector's own; its constructor refuses the unknown ones.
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
// {detector, property, acceptCH, critical(hints) → list, vary, onError}, and the plans
// of the data set served (see plansOf).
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
    // A DeviceDetector's results carry the hints their request held; another detector's
    // are judged by the request's headers.
    ownDetector: detector instanceof DeviceDetector,
    property,
    acceptCH: options.acceptCH !== false,
    vary: options.vary !== false,
    critical,
    onError: options.onError,
    plans: null,
  };
}

const NO_HINTS = Object.freeze([]);
const PLAN_CACHE_SIZE = 256;

// The headers a response varies on: every request header the detection reads (the
// User-Agent and each client hint, sent or not: a cache must not give the answer to a
// request without a hint to one with it), lower case, each once.
function varyNamesOf(detector, hints) {
  const read = Array.isArray(detector.headerNames) ? detector.headerNames : ['user-agent', ...hints];
  return [...new Set(read.map((h) => String(h).toLowerCase()))];
}

// What a response gets for one answer of acceptCH: {accept, critical, vary} as lists of
// names, null where the header is left alone, and each as header text.
function planOf(s, plans, accept) {
  const asked = headerList(accept);
  const plan = {
    accept: asked.length ? asked : null,
    critical: asked.length && s.critical(asked).length ? s.critical(asked) : null,
    vary: s.vary && plans.vary.length ? plans.vary : null,
    acceptText: null,
    criticalText: null,
    varyText: null,
  };
  plan.acceptText = plan.accept && plan.accept.join(', ');
  plan.criticalText = plan.critical && plan.critical.join(', ');
  plan.varyText = plan.vary && plan.vary.join(', ');
  return plan;
}

// The plans of one data set: a tree of Maps keyed by the mask of hints the request
// carried, then by the value of each Accept-CH property of the result in turn (acceptCH
// depends on nothing else), with a plan at each leaf; and `find`, a function made for the
// data set's Accept-CH property names that walks the tree without making a key. Remade
// when the detector's hint headers change (a reload).
function plansOf(s, hints, device) {
  const acceptNames = s.acceptCH ? Object.keys(device).filter((k) => k.endsWith('Accept-CH')) : [];
  const steps = acceptNames.map((n) => `node = node.get(d[${JSON.stringify(n)}]); if (node === undefined) return undefined;`);
  // eslint-disable-next-line no-new-func
  const find = new Function('root', 'mask', 'd', `let node = root.get(mask); if (node === undefined) return undefined; ${steps.join(' ')} return node;`);
  return { hints, acceptNames, vary: varyNamesOf(s.detector, hints), root: new Map(), size: 0, find };
}

// Makes, keeps and returns the plan of a result not in the tree yet.
function addPlan(s, plans, mask, device) {
  if (plans.size >= PLAN_CACHE_SIZE) {
    plans.root.clear();
    plans.size = 0;
  }
  let node = plans.root.get(mask);
  if (node === undefined) plans.root.set(mask, (node = new Map()));
  const last = plans.acceptNames.length - 1;
  for (let i = 0; i < last; i++) {
    const v = device[plans.acceptNames[i]];
    let next = node.get(v);
    if (next === undefined) node.set(v, (next = new Map()));
    node = next;
  }
  const plan = planOf(s, plans, s.acceptCH ? s.detector.acceptCH(device) : '');
  // Without Accept-CH properties the mask's own entry is the plan.
  if (last < 0) plans.root.set(mask, plan);
  else node.set(device[plans.acceptNames[last]], plan);
  plans.size++;
  return plan;
}

// The mask of the detector's hints that the request carried, from its headers, for a
// detector other than a DeviceDetector.
function hintMaskOf(req, hints) {
  let read = 0;
  const headers = req.headers || {};
  for (let i = 0; i < hints.length && i < 31; i++) if (headers[hints[i]] !== undefined) read |= 1 << i;
  return read;
}

// Sets the list header `name` (`lower` in lower case) to the plan's names merged into
// what the response has: one setHeader where it has none yet.
function addList(to, res, name, lower, list, text) {
  const current = to.get(res, lower);
  to.set(res, name, current === undefined ? text : mergeList(current, list));
}

// How the core reads and sets response headers: node:http's ServerResponse (Express's and
// Connect's too) and Fastify's reply.
const NODE_RESPONSE = { get: (res, name) => res.getHeader(name), set: (res, name, value) => res.setHeader(name, value) };
const FASTIFY_REPLY = { get: (reply, name) => reply.getHeader(name), set: (reply, name, value) => reply.header(name, value) };

// Detects `req`, puts the result on `target` (the request, or Fastify's request object)
// and sets the headers of the response `res` through `to` (NODE_RESPONSE or
// FASTIFY_REPLY). Returns the result. Throws what detect throws, before any header is
// touched.
function handle(s, req, target, res, to) {
  const device = s.detector.detect(req);
  target[s.property] = device;
  // Accept-CH depends on the hints the request carried; Vary on every header read.
  const hints = s.detector.hintHeaders || NO_HINTS;
  let plans = s.plans;
  if (plans === null || plans.hints !== hints) plans = s.plans = plansOf(s, hints, device);
  const mask = s.ownDetector ? device[HINTS_PRESENT] | 0 : hintMaskOf(req, hints);
  const plan = plans.find(plans.root, mask, device) || addPlan(s, plans, mask, device);
  if (plan.accept !== null) addList(to, res, 'Accept-CH', 'accept-ch', plan.accept, plan.acceptText);
  if (plan.critical !== null) addList(to, res, 'Critical-CH', 'critical-ch', plan.critical, plan.criticalText);
  if (plan.vary !== null) addList(to, res, 'Vary', 'vary', plan.vary, plan.varyText);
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
      device = handle(s, req, req, res, NODE_RESPONSE);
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

module.exports = { middleware, settingsOf, handle, mergeList, headerList, FASTIFY_REPLY };
