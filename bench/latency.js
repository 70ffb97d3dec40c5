'use strict';
// Per-request latency of a detection function over a list of requests, for the benchmarks.

// Each request's fastest of three timings, in microseconds, sorted.
function latencies(uas, fn) {
  const best = new Float64Array(uas.length).fill(Infinity);
  for (let pass = 0; pass < 3; pass++) {
    for (let i = 0; i < uas.length; i++) {
      const t0 = process.hrtime.bigint();
      fn(uas[i]);
      const us = Number(process.hrtime.bigint() - t0) / 1000;
      if (us < best[i]) best[i] = us;
    }
  }
  return [...best].sort((a, b) => a - b);
}

// The q quantile (0 to 1) of sorted latencies.
const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

module.exports = { latencies, at };
