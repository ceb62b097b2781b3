#!/usr/bin/env bash
# Runs benchmark programs and keeps their results where review sees them: for each program,
# bench/results/<machine>/<bench>.csv (Google Benchmark's CSV: one row per case with every counter) and
# <bench>.txt (when, which commit, the machine's CPU and load, and each case's main numbers).
#
#   tools/bench.sh [-m machine] [-f filter] [-b build-dir] [bench ...]
#
# bench: program names without "_bench" (default: enemies weapons). machine: $IH_MACHINE, else the host
# name. filter: a --benchmark_filter regular expression. The programs are the release build's (build them
# first: cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."

machine=${IH_MACHINE:-$(hostname -s)}
filter=
build=build/release
while getopts "m:f:b:h" opt; do
  case $opt in
    m) machine=$OPTARG ;;
    f) filter=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(enemies weapons)
case $machine in
  ''|*/*|.*) echo "bench.sh: '$machine' is not a usable machine name (give one with -m)" >&2; exit 2 ;;
esac
for b in "${benches[@]}"; do
  [ -x "$build/bench/${b}_bench" ] || { echo "bench.sh: no $build/bench/${b}_bench (build it first)" >&2; exit 2; }
done

out=bench/results/$machine
mkdir -p "$out"
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD 2>/dev/null || commit="$commit (with uncommitted changes)"
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)

for b in "${benches[@]}"; do
  csv=$out/${b}_bench.csv
  txt=$out/${b}_bench.txt
  json=$(mktemp "${TMPDIR:-/tmp}/bench.XXXXXX.json")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  # JSON from the program (its CSV writer refuses cases whose counters differ), turned into CSV here.
  args=(--benchmark_out="$json" --benchmark_out_format=json)
  [ -z "$filter" ] || args+=(--benchmark_filter="$filter")
  echo "bench.sh: ${b}_bench ..." >&2
  start=$(date +%s)
  started=$(date -u '+%Y-%m-%d %H:%M UTC')
  "$build/bench/${b}_bench" "${args[@]}" >&2
  {
    echo "${b}_bench on $machine"
    echo "date:    $started, $(( $(date +%s) - start )) s"
    echo "commit:  $commit"
    echo "cpu:     ${cpu:-unknown}, $(nproc) cores, load $load at the start"
    [ -z "$filter" ] || echo "filter:  $filter"
    echo
    python3 - "$json" "$csv" <<'EOF'
import csv, json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
fixed = ["name", "iterations", "real_time", "cpu_time", "time_unit", "error_occurred", "error_message"]
skip = set(fixed) | {"family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                     "repetition_index", "threads", "aggregate_name", "aggregate_unit"}
counters = sorted({k for r in runs for k in r if k not in skip})
with open(sys.argv[2], "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(fixed + counters)
    for r in runs:
        w.writerow([r.get(k, "") for k in fixed + counters])

columns = [("mean_us", "mean us"), ("p99_us", "p99 us"), ("max_us", "max us"), ("x_raw", "x raw"),
           ("step_mean_us", "step us"), ("x_raw_step", "x raw step"),
           ("allocs_per_frame", "allocs/frame"), ("worst_ms", "worst ms"), ("worst_frame", "at frame")]
shown = [(k, h) for k, h in columns if any(k in r for r in runs)]
# The case without the run's settings (iterations, manual time), which the CSV keeps.
short = lambda r: "/".join(p for p in r["name"].split("/") if not p.startswith("iterations:") and p != "manual_time")
width = max([len(short(r)) for r in runs] + [4])
print("case".ljust(width), *[h.rjust(12) for _, h in shown])
for r in runs:
    if r.get("error_occurred"):
        print(short(r).ljust(width), "FAILED:", r.get("error_message", ""))
        continue
    print(short(r).ljust(width), *[(f"{r[k]:.2f}" if k in r else "").rjust(12) for k, _ in shown])
EOF
  } > "$txt"
  rm -f "$json"
  cat "$txt"
  if grep -q "FAILED:" "$txt"; then echo "bench.sh: a case of ${b}_bench failed" >&2; exit 1; fi
done
