'use strict';
// Builds a data file image from the default data set description and the knowledge
// tables, timing each step and reporting progress through a callback.

const { compileModel } = require('./compile');
const { dataset } = require('./default-dataset');
const { writeDataFile } = require('../lib/datafile-writer');

// Returns {image, model, warnings}. options: {crawlerExclude: Set of crawler-user-agents
// patterns left out (for the held-out measurement), progress(message)}.
function buildDefaultImage({ progress = () => {}, ...options } = {}) {
  const started = Date.now();
  const { model, warnings } = compileModel(dataset, { ...options, progress });
  const image = writeDataFile(model);
  progress(`wrote ${image.length} bytes: ${model.profiles.length} profiles, ${model.nodes.length} nodes, in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  if (warnings.length) progress(`${warnings.length} warnings, the first: ${warnings.slice(0, 3).join('; ')}`);
  return { image, model, warnings };
}

module.exports = { buildDefaultImage };
