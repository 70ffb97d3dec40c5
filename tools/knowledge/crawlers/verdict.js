'use strict';
// The crawler verdict as the shipped data gives it, for the table tests and reports: the
// HardwarePlatform component's User-Agent graph compiled from the tables (with the
// crawler patterns given left out), written as a data file and walked by the compiler's
// oracle, exactly as the default data is built. No second classifier to drift from the
// graph: a rule that the graph's precedence overrides shows here as it does for users.
//
//   const verdict = crawlerVerdict({ excludePatterns })   about a second to build
//   verdict('curl/8.5.0')  ->  { isCrawler: true, name: 'curl', category: 'Library or tool' }

const { compileModel } = require('../../compiler/compile');
const { dataset } = require('../../compiler/default-dataset');
const { writeDataFile } = require('../../lib/datafile-writer');
const { loadOracle } = require('../../compiler/oracle');

function crawlerVerdict({ excludePatterns } = {}) {
  const hardware = dataset.components.find((c) => c.name === 'HardwarePlatform');
  const only = {
    ...dataset,
    components: [{ ...hardware, headers: hardware.headers.filter((h) => h.graph === 'userAgent') }],
    properties: dataset.properties.filter((p) => p.component === hardware.name),
  };
  const { model } = compileModel(only, { crawlerExclude: excludePatterns || new Set() });
  const oracle = loadOracle(writeDataFile(model));
  return (userAgent) => {
    const r = oracle.detect({ 'header.user-agent': userAgent });
    const one = (p) => (r.values(p) || [])[0];
    return { isCrawler: one('IsCrawler') === 'True', name: one('CrawlerName'), category: one('CrawlerCategory'), deviceType: one('DeviceType') };
  };
}

module.exports = { crawlerVerdict };
