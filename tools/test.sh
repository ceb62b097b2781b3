#!/usr/bin/env bash
# Sets everything up, checks every include against its CMake target's dependencies, builds and runs every
# test, checks the shipped assets and plays a short headless run. Usage: tools/test.sh [--sanitize | --fuzz [seconds]]
#   --sanitize: the AddressSanitizer + UBSan build: every test, then a few seeded levels played headless
#   --fuzz:     the fuzz targets, each for a fixed time (tools/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--fuzz" ]; then shift; exec tools/fuzz.sh "$@"; fi

preset=release
if [ "${1:-}" = "--sanitize" ]; then preset=asan; fi
tools/setup.sh "$preset"
# Every include within what its CMake target declares (seconds; the table comes from the configure).
if [ "$preset" = release ]; then python3 tools/check_includes.py --build "build/$preset"; fi

export IH_TEST_TMP="$PWD/build/$preset/testtmp"
rm -rf "$IH_TEST_TMP" && mkdir -p "$IH_TEST_TMP"
jobs="$(nproc)"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null && [ "$preset" = release ]; then
  # Window tests draw into a virtual display; without one they skip themselves.
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" -j "$jobs"
else
  ctest --preset "$preset" -j "$jobs"
fi
if [ "$preset" = asan ]; then
  # The game itself under the sanitizers, headless: three seeded levels played for five minutes each by
  # the autopilot (the saved selection picks the level, as the menu would), one run from the boot
  # screen through the menu, the tutorial and the town. A sanitizer report or a leak ends the run with an error.
  game=build/asan/app/ironhold
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  play() {  # name, then the game's arguments
    local name="$1" log="$IH_TEST_TMP/$1.log"
    shift
    if ! "$game" --headless "$@" > "$log" 2>&1; then
      echo "test.sh: the sanitizer run '$name' failed ($log):"
      grep -E 'ERROR: |runtime error|SUMMARY' "$log" | head -10 || tail -20 "$log"
      exit 1
    fi
  }
  for run in "1 0" "2 4" "3 8"; do
    read -r seed level <<< "$run"
    data="$IH_TEST_TMP/asan-level-$seed"
    play "asan-level-$seed-store" --seconds 0 --data-dir "$data"
    sqlite3 "$data/prefs.sqlite3" \
      "INSERT OR REPLACE INTO prefs VALUES ('unlockedLevel', 'int', $level), ('selectedLevel', 'int', $level)"
    play "asan-level-$seed" --autoplay --scene Level --seconds 300 --seed "$seed" --data-dir "$data"
    grep -q "Level_Started_$((level + 1))" "$IH_TEST_TMP/asan-level-$seed.log" ||
      { echo "test.sh: the sanitizer run did not play level $((level + 1))"; exit 1; }
  done
  play asan-boot --autoplay --seconds 300 --seed 4 --data-dir "$IH_TEST_TMP/asan-boot"
  play asan-tutorial --autoplay --scene Tutorial --seconds 120 --seed 5 --data-dir "$IH_TEST_TMP/asan-tutorial"
  play asan-town --autoplay --scene Arcade --seconds 300 --seed 2 --data-dir "$IH_TEST_TMP/asan-town"
  echo "test.sh: sanitizer tests and runs passed"
  exit 0
fi

game=build/$preset/app/ironhold
"$game" --validate-assets
data="$IH_TEST_TMP/headless-run"
if [ -f assets/scenes/Level.json ]; then
  "$game" --headless --autoplay --scene Level --seconds 30 --seed 1 --data-dir "$data"
else
  "$game" --headless --seconds 5 --seed 1 --data-dir "$data"
fi
# Benchmarks are not tests; a short run shows they still work (the level benchmarks time 3 frames a case).
for b in build/$preset/bench/*_bench; do
  [ -x "$b" ] || continue
  IH_BENCH_FRAMES=3 "$b" --benchmark_min_time=0.001 > /dev/null || { echo "test.sh: $b failed"; exit 1; }
done
echo "test.sh: all tests passed"
