#!/usr/bin/env bash
# Whole-process timing of tarvik-convert on a cache list file.
#
#   bench/convert_command.sh CACHE_LIST [RUNS]
#
# hyperfine runs, side by side in one session: copying the list (cp, the file
# reading and writing that any converter pays), tarvik-convert to standard
# output, tarvik-convert writing a POI file with -o (the all-or-nothing save,
# synced), and the same on one thread (-j 1).
# It prints each median and its ratio to the floor, then the peak memory of
# the -o runs against the size of the list. The machine's load shows in the
# figures: quote medians from a quiet moment, with the load average.
# BASELINE=<binary> adds that tarvik-convert's -o run to the session.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: bench/convert_command.sh CACHE_LIST [RUNS]" >&2
  exit 2
fi
list=$(realpath "$1")
runs=${2:-15}
build_dir=${BUILD_DIR:-build}
bin=$build_dir/cli/tarvik-convert
[ -x "$bin" ] || bash scripts/build.sh >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
poi=$work/poi.asc
baseline=()
[ -n "${BASELINE:-}" ] && baseline=(-n baseline-file "$BASELINE $list -o $work/baseline.asc")

echo "list: $list ($(stat -c %s "$list") bytes, $(wc -l <"$list") lines)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
hyperfine -N --style basic --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  -n copy-list "cp $list $work/copy" \
  -n stdout "$bin $list" \
  -n output-file "$bin $list -o $poi" \
  -n output-file-j1 "$bin -j 1 $list -o $poi" "${baseline[@]}" >/dev/null

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, 'NR == 2 { floor = $4 }
         NR > 1 { printf "%-12s median %7.1f ms  (min %7.1f, max %7.1f)  %6.2fx copy-list\n",
                         $1, $4 * 1000, $7 * 1000, $8 * 1000, $4 / floor }' "$work/times.csv"

[ -z "${BASELINE:-}" ] || cmp -s "$poi" "$work/baseline.asc" || echo "the baseline's POI file differs"

for jobs in "" "-j 1"; do
  # shellcheck disable=SC2086
  /usr/bin/time -f "%M" -o "$work/rss" "$bin" $jobs "$list" -o "$poi" 2>/dev/null
  rss_kib=$(tail -n 1 "$work/rss")
  awk -v rss="$rss_kib" -v size="$(stat -c %s "$list")" -v name="output-file${jobs:+ $jobs}" \
    'BEGIN { printf "peak memory (%s): %.1f MiB, %.3fx the list\n", name, rss / 1024, rss * 1024 / size }'
done
