#!/usr/bin/env bash
# Sets everything up, builds and runs every test, checks the shipped assets and plays a short headless
# run. Usage: tools/test.sh [--sanitize]  (--sanitize: the AddressSanitizer + UBSan build, tests only)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=release
if [ "${1:-}" = "--sanitize" ]; then preset=asan; fi
tools/setup.sh "$preset"

export IH_TEST_TMP="$PWD/build/$preset/testtmp"
rm -rf "$IH_TEST_TMP" && mkdir -p "$IH_TEST_TMP"
jobs="$(nproc)"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null && [ "$preset" = release ]; then
  # Window tests draw into a virtual display; without one they skip themselves.
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" -j "$jobs"
else
  ctest --preset "$preset" -j "$jobs"
fi
if [ "$preset" = asan ]; then exit 0; fi

game=build/$preset/app/ironhold
"$game" --validate-assets
data="$IH_TEST_TMP/headless-run"
if [ -f assets/scenes/Level.json ]; then
  "$game" --headless --autoplay --scene Level --seconds 30 --seed 1 --data-dir "$data"
else
  "$game" --headless --seconds 5 --seed 1 --data-dir "$data"
fi
# Benchmarks are not tests; a short run shows they still work.
for b in build/$preset/bench/*_bench; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.001 > /dev/null || { echo "test.sh: $b failed"; exit 1; }
done
echo "test.sh: all tests passed"
