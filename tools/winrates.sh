#!/usr/bin/env bash
# Balance check: the autopilot plays each level from a fresh save for a run of seeds, several games at a
# time, and this prints the win rate, the mean kills and the mean gold earned per level, then the shop's
# prices to set the gold against.
#
#   tools/winrates.sh [-b path/to/ironhold] [-l "1 2 3"] [-s "1 2 ... 20"] [-j jobs] [-t seconds] [-k]
#
# -k keeps the run directories (their log and prefs) under the printed folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${IRONHOLD:-build/release/app/ironhold}
levels=$(seq -s ' ' 1 "$(ls assets/levels/Level*.json | wc -l)")
seeds=$(seq -s ' ' 1 20)
jobs=6
seconds=300
keep=0
while getopts "b:l:s:j:t:kh" opt; do
  case $opt in
    b) bin=$OPTARG ;;
    l) levels=$OPTARG ;;
    s) seeds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    t) seconds=$OPTARG ;;
    k) keep=1 ;;
    *) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "no game at $bin (build it, or name it with -b)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is needed to seed the saves" >&2; exit 2; }
bin=$(realpath "$bin")

runs=$(mktemp -d "${TMPDIR:-/tmp}/winrates.XXXXXX")
[ "$keep" = 1 ] || trap 'rm -rf "$runs"' EXIT

# One game: level $1 (1-based), seed $2. Prints "level seed result kills gold seconds lost-by".
play() {
  local level=$1 seed=$2 dir
  dir=$(mktemp -d "$runs/L$1-s$2.XXXX")
  # A save on which the level can be picked, the consent popup already answered and no money yet.
  sqlite3 "$dir/prefs.sqlite3" <<SQL
CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK(kind IN ('int','float','string')), value NOT NULL);
insert or replace into prefs values('orvo-prepopup-accepted','int',1);
insert or replace into prefs values('selectedLevel','int',$((level - 1)));
insert or replace into prefs values('unlockedLevel','int',$((level - 1)));
insert or replace into prefs values('money','int',0);
SQL
  # The game goes on to the menu and the next level after a result; the first result is what counts, so
  # the run stops there (the save is committed every frame, the gold is in it already). No shopping: the
  # autopilot would spend that gold in the menu before the run is stopped.
  timeout $((seconds + 120)) "$bin" --headless --autoplay --autoplay-no-shop --scene Level --seconds "$seconds" \
      --seed "$seed" --data-dir "$dir" 2>&1 |
    awk '{ print } done && (/^autopilot: the .* is destroyed/ || ++after > 20) { exit }
         /^level [0-9]+: (won|lost)/ { done = 1 }' > "$dir/log" || true
  local result kills gold secs lostBy
  result=$(grep -m1 -oE '^level [0-9]+: (won|lost)' "$dir/log" | awk '{ print $3 }' || true)
  kills=$(grep -oE '^autopilot: kills [0-9]+' "$dir/log" | tail -1 | awk '{ print $3 }' || true)
  secs=$(grep -oE '^autopilot: t [0-9.]+' "$dir/log" | tail -1 | awk '{ print $3 }' || true)
  gold=$(sqlite3 "$dir/prefs.sqlite3" "select value from prefs where key='money'" 2>/dev/null || true)
  lostBy=$(grep -m1 -oE '^autopilot: the (car|headquarters) is destroyed' "$dir/log" | awk '{ print $3 }' || true)
  echo "$level $seed ${result:-none} ${kills:-0} ${gold:-0} ${secs:-0} ${lostBy:--}"
}
export -f play
export runs bin seconds

for l in $levels; do for s in $seeds; do echo "$l $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'play "$1" "$2"' _ > "$runs/results.txt"

echo "level  runs  won  win%  kills  gold  seconds(won)  lost by car/hq"
sort -n -k1,1 -k2,2 "$runs/results.txt" | awk '
  !($1 in n) { order[++m] = $1 }
  { n[$1]++; k[$1] += $4; g[$1] += $5; if ($3 == "won") { w[$1]++; t[$1] += $6 } if ($3 == "none") u[$1]++
    if ($7 == "car") c[$1]++; if ($7 == "headquarters") h[$1]++ }
  END {
    for (i = 1; i <= m; i++) {
      l = order[i]
      printf "%5d %5d %4d %5.0f %6.1f %5.1f %8s %10s%s\n", l, n[l], w[l], 100 * w[l] / n[l], k[l] / n[l], g[l] / n[l],
             w[l] ? sprintf("%.0f", t[l] / w[l]) : "-", sprintf("%d/%d", c[l], h[l]),
             u[l] ? sprintf("   (%d without a result)", u[l]) : ""
    }
  }'

echo
echo "shop prices (buy, then each upgrade level):"
python3 - <<'PY'
import glob, json, os
for path in sorted(glob.glob("assets/items/*/*.json")):
    try:
        item = json.load(open(path))
    except ValueError:
        continue
    if "price" not in item:
        continue
    price, mult, count = item.get("price", 0), item.get("upgradePriceMultiplier", 1.0), item.get("upgradeCount", 0)
    ups = [round(mult * price * (i + 1)) for i in range(max(count - 1, 0))]
    kind = os.path.basename(os.path.dirname(path))
    free = " (free)" if item.get("free") else ""
    print(f"  {kind:9} {os.path.basename(path)[:-5]:16} {price:6}{free:7} upgrades {' '.join(map(str, ups)) or '-'}")
PY
[ "$keep" = 1 ] && echo "runs kept in $runs"
exit 0
