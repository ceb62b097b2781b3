#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UBSan, preset fuzz) and runs each
# for a fixed time on the seeds derived from assets/ and on its corpus from earlier runs; fails on any
# crash, leak, hang, running out of memory or sanitizer report, and prints each target's figures.
# Usage: tools/test.sh --fuzz [seconds per target, default 60] [target ...]   (targets: scenes records
# prefs loadout; default all). Several targets run side by side, one per core.
# Environment: IH_FUZZ_JOBS (targets at once, default the number of cores), IH_FUZZ_TIMEOUT (seconds
# one input may take before it counts as a hang, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: the time per target is a whole number of seconds, not '$seconds'" >&2
  exit 2
fi
shift || true
tools/setup.sh fuzz

bin=build/fuzz/fuzz
runs=build/fuzz/fuzz-runs  # corpora kept between runs (the next run starts warm), logs, crash inputs
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in "$bin"/*_fuzz; do targets+=("$(basename "$f" _fuzz)"); done
fi
for t in "${targets[@]}"; do
  [ -x "$bin/${t}_fuzz" ] || { echo "fuzz: no target '$t' (have: $(ls "$bin" | sed -n 's/_fuzz$//p' | xargs))" >&2; exit 2; }
done
jobs="${IH_FUZZ_JOBS:-$(nproc)}"
timeout="${IH_FUZZ_TIMEOUT:-10}"

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_one() {
  local t="$1"
  mkdir -p "$runs/corpus/$t" "$runs/crashes/$t"
  local rc=0
  "$bin/${t}_fuzz" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2560 -print_final_stats=1 \
    -dict="$bin/$t.dict" -artifact_prefix="$runs/crashes/$t/" "$runs/corpus/$t" "$bin/seeds/$t" \
    > "$runs/$t.log" 2>&1 || rc=$?
  echo "$rc" > "$runs/$t.rc"
}

mkdir -p "$runs"
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  echo "fuzz: $t for ${seconds} s"
  rm -f "$runs/$t.rc"
  run_one "$t" &
done
wait
failed=()
for t in "${targets[@]}"; do
  [ "$(cat "$runs/$t.rc" 2>/dev/null)" = 0 ] || failed+=("$t")
done

# The figures of each run, from libFuzzer's last status line and its final statistics.
for t in "${targets[@]}"; do
  log="$runs/$t.log"
  line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|NEW|REDUCE|pulse|INITED)' "$log" | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$line")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<< "$line")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  echo "fuzz: $t: ${execs:-?} inputs (${rate:-?}/s), coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corp:-?}, peak ${rss:-?} MB"
done

if ((${#failed[@]})); then
  for t in "${failed[@]}"; do
    echo "fuzz: $t FAILED; its report ($runs/$t.log):"
    grep -E 'ERROR: |runtime error|SUMMARY|ironhold fuzz:|Test unit written|ALARM|out-of-memory|leak' "$runs/$t.log" | head -20 |
      sed 's/^/  /'
    echo "  replay: $bin/${t}_fuzz <the test unit above>   (IH_FUZZ_LOG=1 prints the game's log)"
  done
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a crash, leak, hang or sanitizer report"
