'use strict';
// The Fastify plugin: fastify.register(require('quorvex-device-detection').fastifyPlugin,
// options) with the middleware's options. Every request of the instance it is registered on
// gets request.device (or the property named) in an onRequest hook, and its reply the
// Accept-CH, Critical-CH and Vary headers. The plugin opts out of encapsulation (the
// 'skip-override' symbol Fastify's plugin helper sets) so that it applies to the routes of
// the registering scope, and it closes a detector it made itself when Fastify closes.

const { settingsOf, handle, FASTIFY_REPLY } = require('./middleware');

// Options Fastify itself reads from register(); they are not the detector's.
const FASTIFY_OPTIONS = new Set(['prefix', 'logLevel', 'logSerializers']);

function fastifyPlugin(fastify, options, done) {
  let s;
  try {
    const own = {};
    for (const [k, v] of Object.entries(options || {})) if (!FASTIFY_OPTIONS.has(k)) own[k] = v;
    s = settingsOf(own);
  } catch (err) {
    done(err);
    return;
  }
  const owned = !(options && options.detector);
  fastify.decorateRequest(s.property, null);
  if (!fastify.hasDecorator || !fastify.hasDecorator('deviceDetector')) fastify.decorate('deviceDetector', s.detector);
  fastify.addHook('onRequest', (request, reply, next) => {
    try {
      // The raw IncomingMessage carries the URL and cookies as well as the headers.
      handle(s, request.raw, request, reply, FASTIFY_REPLY);
    } catch (err) {
      next(err);
      return;
    }
    next();
  });
  if (owned && typeof s.detector.close === 'function') fastify.addHook('onClose', (_instance, next) => { s.detector.close(); next(); });
  done();
}

fastifyPlugin[Symbol.for('skip-override')] = true;
fastifyPlugin[Symbol.for('fastify.display-name')] = 'quorvex-device-detection';
fastifyPlugin[Symbol.for('plugin-meta')] = { name: 'quorvex-device-detection', fastify: '>=4' };

module.exports = { fastifyPlugin };
