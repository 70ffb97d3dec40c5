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
    const majors = new Set(list.map((v) => parseInt(v, 10)).filter((n) => n > 0));
    const last = Math.max(...majors);
    for (let m = last + 1; m <= last + (versions.ahead || 0); m++) majors.add(m);
    return [...majors].sort((a, b) => a - b);
  }
  return range(versions.first, versions.last);
}

// [text after the token, version value] for an entry of browsers.js, the separators being
// what may follow the last number read.
function versionTexts(entry, separators = ['.', ' ', ';', ')', ',']) {
  const out = [];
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
