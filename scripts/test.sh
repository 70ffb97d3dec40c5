#!/usr/bin/env bash
# Configures, builds and runs every test suite: the C++ suites in the optimised and
# the sanitizer builds, the concurrency suites under ThreadSanitizer, a short run of
# each fuzz target, the JavaScript suites, then a short seeded damage sweep of the
# default data file through the module. Exits non-zero at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}"

step() { printf '\n== %s\n' "$*"; }

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  step "npm packages"
  npm ci --no-audit --no-fund
fi

# The default data file (built once, kept): the damage suites and the sweep read it.
step "default data"
node tools/build-default-data.js --if-missing --quiet

build() {
  cmake --preset "$1" >/dev/null
  cmake --build "build/$1" -j "$jobs"
}

step "default build"
build default
step "C++ tests (default)"
ctest --test-dir build/default --output-on-failure -j "$jobs"

step "sanitizer build (address, undefined)"
build sanitize
step "C++ tests (sanitize)"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

step "ThreadSanitizer build"
build tsan
step "C++ concurrency tests (tsan)"
ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R 'Concurrency' --no-tests=ignore

if command -v clang++ >/dev/null 2>&1 && ls test/fuzz/*.cpp >/dev/null 2>&1; then
  step "fuzz targets (short runs)"
  build fuzz
  for target in build/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds=()
    [ -d "test/fuzz/corpus/$name" ] && seeds+=("test/fuzz/corpus/$name")
    # The data file target starts from the fixtures the writer made for the tests.
    [ "$name" = fuzz_datafile ] && seeds+=(build/default/fixtures)
    mkdir -p "build/fuzz/corpus-$name"
    "$target" -max_total_time="${QVX_FUZZ_SECONDS:-10}" -timeout=10 -print_final_stats=1 \
      "build/fuzz/corpus-$name" "${seeds[@]}" > "build/fuzz/$name.log" 2>&1 \
      || { tail -n 40 "build/fuzz/$name.log"; exit 1; }
    echo "$name: $(grep -E 'number_of_executed_units' "build/fuzz/$name.log")"
  done
fi

# The demo page test drives headless Chromium; install Debian's package where it is missing
# and this run may (root with apt-get). Elsewhere that test is skipped and says why.
if ! command -v chromium >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    step "chromium (Debian package, for the demo page test)"
    mkdir -p build
    log=build/apt-chromium.log
    if { DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium \
         || { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium; }; } </dev/null >"$log" 2>&1; then
      chromium --version 2>/dev/null || true
    else
      tail -n 5 "$log"
      echo "chromium could not be installed: the demo page test will be skipped"
    fi
  else
    echo "chromium is missing and cannot be installed here (needs root and apt-get): the demo page test will be skipped"
  fi
fi

if ls test/js/*.test.js >/dev/null 2>&1; then
  # Several suites detect over the default data; build it once before they run in parallel.
  step "default data file"
  node tools/build-default-data.js --if-missing --quiet
  step "JavaScript tests"
  node --test test/js/
fi

step "damage sweep (short, seeded)"
node tools/damage-sweep.js --short
