'use strict';
// A small adapter over the native module for the project's tools: opens an engine on a
// data file with a named preset and gives detection as plain values. The demo, the batch
// tool, the accuracy report and the benchmarks share it.

const PRESETS = {
  MaxPerformance: 'setMaxPerformance', HighPerformance: 'setHighPerformance', LowMemory: 'setLowMemory',
  Balanced: 'setBalanced', BalancedTemp: 'setBalancedTemp',
};

function loadModule() { return require('../../index.js'); }

function moduleAvailable() {
  try { loadModule(); return true; } catch { return false; }
}

function vectorToArray(v) {
  const out = [];
  for (let i = 0, n = v.size(); i < n; i++) out.push(v.get(i));
  return out;
}

// Returns {engine, mod, detect(evidence | userAgent), properties}. `properties` limits
// the engine to those names (all when absent).
function openEngine(file, { preset = 'MaxPerformance', properties = null } = {}) {
  const mod = loadModule();
  const config = new mod.ConfigHashSwig();
  if (!PRESETS[preset]) throw new Error(`unknown preset ${preset} (${Object.keys(PRESETS).join(', ')})`);
  config[PRESETS[preset]]();
  let required;
  if (properties) {
    const v = new mod.VectorStringSwig();
    for (const p of properties) v.add(p);
    required = new mod.RequiredPropertiesConfigSwig(v);
  } else required = new mod.RequiredPropertiesConfigSwig();
  const engine = new mod.EngineHashSwig(file, config, required);

  const process = (input) => {
    let results;
    if (typeof input === 'string') results = engine.process(input);
    else {
      const evidence = new mod.EvidenceDeviceDetectionSwig();
      for (const [k, v] of Object.entries(input)) evidence.set(k, String(v));
      results = engine.process(evidence);
    }
    return results;
  };
  const detect = (input) => {
    const results = process(input);
    return {
      results,
      values(name) {
        const v = results.getValues(name);
        if (!v.hasValue()) return null;
        return vectorToArray(v.getValue());
      },
      value(name) {
        const v = results.getValueAsString(name);
        return v.hasValue() ? v.getValue() : null;
      },
      deviceId: () => results.getDeviceId(),
      method: () => results.getMethod(),
    };
  };
  return { engine, mod, process, detect };
}

module.exports = { openEngine, moduleAvailable, vectorToArray, PRESETS };
