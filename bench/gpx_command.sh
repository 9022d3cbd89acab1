#!/usr/bin/env bash
# tarvik-convert on a generated pocket query against the cache list of the
# same caches, side by side in one hyperfine session.
#
#   bench/gpx_command.sh [CACHES] [RUNS]      (default 100000 caches, 15 runs)
#
# Prints each median, the ratio of GPX to list, the peak memory of each, and
# checks that both give the same POI bytes and counters (the GPX run's note of
# what it left out shown apart). The machine's load
# shows in the figures: quote them with the load average. BASELINE=<binary>
# adds that tarvik-convert's run of the same GPX file to the session.
set -euo pipefail
cd "$(dirname "$0")/.."

caches=${1:-100000}
runs=${2:-15}
build_dir=${BUILD_DIR:-build}
bin=$build_dir/cli/tarvik-convert
gen=$build_dir/bench/tarvik_gen_gpx
[ -x "$bin" ] && [ -x "$gen" ] || bash scripts/build.sh >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$caches" 1 >"$work/caches.gpx"
"$gen" "$caches" 1 --list >"$work/caches.db"

echo "gpx: $(stat -c %s "$work/caches.gpx") bytes, list: $(stat -c %s "$work/caches.db") bytes"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
baseline=()
[ -n "${BASELINE:-}" ] && baseline=(-n baseline "$BASELINE $work/caches.gpx -o $work/baseline.asc")
hyperfine -N --style basic --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  -n gpx "$bin $work/caches.gpx -o $work/gpx.asc" \
  -n list "$bin $work/caches.db -o $work/list.asc" "${baseline[@]}" >/dev/null

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, 'NR == 3 { list = $4 } NR > 1 { median[NR] = $4; name[NR] = $1; n = NR }
         END { for (i = 2; i <= n; ++i)
                 printf "%-8s median %7.1f ms  %5.2fx list\n", name[i], median[i] * 1000, median[i] / list }' \
  "$work/times.csv"

for kind in gpx db; do
  /usr/bin/time -f "%M" -o "$work/rss" "$bin" "$work/caches.$kind" -o "$work/$kind.asc" 2>"$work/$kind.err"
  echo "peak memory ($kind): $(tail -n 1 "$work/rss" | awk '{ printf "%.1f MiB", $1 / 1024 }')"
done
# The GPX run also says what it left out (the caches of other types, the
# waypoints) before its counters, which must be the list's.
[ "$(head -n -1 "$work/gpx.err")" = "" ] || echo "gpx also: $(head -n -1 "$work/gpx.err")"
cmp "$work/gpx.asc" "$work/db.asc" && cmp <(tail -n 1 "$work/gpx.err") "$work/db.err" &&
  echo "same POI bytes and counters: $(cat "$work/db.err")"
