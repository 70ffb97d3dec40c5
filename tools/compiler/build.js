'use strict';
// Builds a data file image from a data set description and examples, timing each step
// and reporting progress through a callback.

const { compileModel } = require('./compile');
const { writeDataFile } = require('../lib/datafile-writer');

function buildImage(dataset, examples, { progress = () => {}, ...options } = {}) {
  const started = Date.now();
  const model = compileModel(dataset, examples, { ...options, progress });
  const image = writeDataFile(model);
  progress(`wrote ${image.length} bytes: ${model.profiles.length} profiles, ${model.nodes.length} nodes, in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  return { image, model };
}

module.exports = { buildImage };
