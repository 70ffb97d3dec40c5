'use strict';
// Reads the raw open data sets the corpus is made from: the browser User-Agents of the
// user-agents package (with device category, screen size and a traffic weight per entry)
// and the crawler User-Agents of the crawler-user-agents package (with the pattern that
// names each crawler). Both are pinned development packages of this project.

const fs = require('node:fs');
const path = require('node:path');

function packageFile(pkg, rel) {
  const main = require.resolve(pkg);
  let dir = path.dirname(main);
  while (!fs.existsSync(path.join(dir, 'package.json'))) dir = path.dirname(dir);
  return path.join(dir, rel);
}

// Every entry of the user-agents data: {userAgent, deviceCategory, screenWidth,
// screenHeight, weight, platform, vendor}.
function readBrowserEntries() {
  return JSON.parse(fs.readFileSync(packageFile('user-agents', 'dist/user-agents.json'), 'utf8'));
}

// A readable crawler name from the package's matching pattern ("Googlebot\\/" gives
// "Googlebot"); the pattern is a regular expression, so escapes, anchors and classes
// are reduced to plain text.
function crawlerName(pattern) {
  let s = pattern
    .replace(/\\(.)/g, '$1')
    .replace(/[\^$]/g, '')
    .replace(/\(([^|)]*)[^)]*\)/g, '$1')
    .replace(/\[([^\]])[^\]]*\]/g, '$1')
    .replace(/[(|?*+{].*$/, '');
  s = s.replace(/^[\s/\-;:.,]+|[\s/\-;:.,]+$/g, '');
  return s || pattern;
}

// Every crawler instance: {userAgent, name, url}.
function readCrawlerEntries() {
  const list = JSON.parse(fs.readFileSync(packageFile('crawler-user-agents', 'crawler-user-agents.json'), 'utf8'));
  const out = [];
  for (const c of list) {
    for (const ua of c.instances || []) out.push({ userAgent: ua, name: crawlerName(c.pattern), url: c.url || null });
  }
  return out;
}

module.exports = { readBrowserEntries, readCrawlerEntries, crawlerName, packageFile };
