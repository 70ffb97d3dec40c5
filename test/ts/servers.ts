// The middleware and the plugin in node:http, Express and Fastify applications, with the
// frameworks' own types: req.device and request.device are declared, the options are a
// closed type. Must compile under --strict; the lines marked @ts-expect-error must not.
import http = require('node:http');
import express = require('express');
import Fastify from 'fastify';
import qvx = require('../..');

const detector = new qvx.DeviceDetector();

// node:http: the device is there once the middleware ran.
const detect = qvx.middleware({ detector, criticalCH: ['sec-ch-ua-model'], vary: true });
http.createServer((req, res) => {
  detect(req, res, () => {
    const type: string | null | undefined = req.device?.DeviceType;
    // @ts-expect-error a misspelt property
    req.device?.DeviceTyp;
    res.end(String(type));
  });
  const direct: qvx.DetectionResult | undefined = detect(req, res);
  void direct;
});

// Express: its Request is node's IncomingMessage.
const app = express();
app.use(qvx.middleware({ preset: 'LowMemory', watch: true, property: 'device' }));
app.get('/', (req, res) => {
  const mobile: boolean | null | undefined = req.device?.IsMobile;
  res.json({ mobile });
});

// Fastify: request.device on every request of the scope the plugin is registered on.
const fastify = Fastify();
fastify.register(qvx.fastifyPlugin, { detector, prefix: '/p' });
fastify.get('/', async (request) => {
  const browser: string | null = request.device.BrowserName;
  // @ts-expect-error a misspelt property
  request.device.BrowserNam;
  return { browser };
});

// The options are a closed type.
// @ts-expect-error a misspelt option
qvx.middleware({ watchh: true });
// @ts-expect-error the detector's own options have no effect beside a given detector
qvx.middleware({ detector, dataFile: 'other.hash' });
// @ts-expect-error as above
qvx.middleware({ detector, watch: true });
// @ts-expect-error an unknown option beside a detector
qvx.middleware({ detector, presett: 'x' });
// @ts-expect-error vary is true or false
qvx.middleware({ detector, vary: 'yes' });

// A fetch-style handler: the platform's Request and Headers are detection inputs.
export async function handler(request: Request): Promise<Response> {
  const device = detector.detect(request);
  const fromHeaders = detector.detect(new Headers(request.headers));
  const vary: string = detector.headerNames.join(', ');
  return new Response(`${device.DeviceType} ${fromHeaders.BrowserName}`, { headers: { vary } });
}
