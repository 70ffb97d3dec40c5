'use strict';
// Version lists of the knowledge tables: the majors (and minors) a graph reads after a
// token, from a release list extended beyond its last entry, or from a range.

const releases = require('../../knowledge/releases.json').browsers;

const range = (a, b) => Array.from({ length: Math.max(0, b - a + 1) }, (_, i) => a + i);

// Majors, ascending.
function majorsOf(versions) {
  if (!versions) return [];
  if (versions.releases) {
    const list = releases[versions.releases];
    if (!list) throw new Error(`no release list "${versions.releases}" in releases.json`);
    // Every major from the first release to the last, and the majors ahead of it.
    const listed = list.map((v) => parseInt(v, 10)).filter((n) => n > 0);
    return range(Math.min(...listed), Math.max(...listed) + (versions.ahead || 0));
  }
  return range(versions.first, versions.last);
}

// [text after the token, version value] for an entry of browsers.js, the separators being
// what may follow the last number read.
function versionTexts(entry, separators = ['.', ' ', ';', ')', ',']) {
  const out = [];
  // Products whose version text is not their version: [text, version] pairs.
  if (entry.versionMap) return entry.versionMap.flatMap(([text, v]) => separators.map((s) => [text + s, v]));
  for (const major of majorsOf(entry.versions)) {
    if ((entry.depth || 1) === 1) {
      for (const s of separators) out.push([`${major}${s}`, `${major}`]);
    } else {
      for (const minor of range(0, entry.minors || 9)) {
        for (const s of separators) out.push([`${major}.${minor}${s}`, `${major}.${minor}`]);
      }
    }
  }
  return out;
}

module.exports = { majorsOf, versionTexts, range };
