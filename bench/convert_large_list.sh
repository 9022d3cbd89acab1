#!/usr/bin/env bash
# tarvik-convert on a list larger than the window can hold (about 3 GB by
# default), too large for the test suite:
#
#   bench/convert_large_list.sh [PARTS [LINES_PER_PART]]
#
# It writes PARTS generated lists (seeds 1, 2, ...; 10,000,000 lines, about
# 1 GB, each), converts each part alone, then the parts joined into one list,
# and checks that the joined list's POI file equals the parts' POI files
# joined (each POI line ends with CR LF, so they join as Convert appends
# lines) and that its counters are the parts' sums (a sum past 2147483647
# shows 2147483647). It prints the time and peak memory of the large run.
# Exit 0 when all holds, 1 otherwise. Needs about 2.7 times the list in free
# disk space under TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=${1:-3}
lines=${2:-10000000}
build_dir=${BUILD_DIR:-build}
bin=$build_dir/cli/tarvik-convert
gen=$build_dir/bench/tarvik_gen_cachelist
[ -x "$bin" ] && [ -x "$gen" ] || bash scripts/build.sh >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "Records: R  Size: S  Errors: E" -> "R S E"
figures() { sed -n 's/^Records: \([0-9]*\)  Size: \([0-9]*\)  Errors: \([0-9]*\)$/\1 \2 \3/p' "$1"; }

records=0 size=0 errors=0
part_lists=() part_pois=()
for i in $(seq 1 "$parts"); do
  "$gen" "$lines" "$i" >"$work/part$i.db"
  "$bin" "$work/part$i.db" -o "$work/part$i.asc" 2>"$work/part$i.err"
  read -r r s e < <(figures "$work/part$i.err")
  records=$((records + r)) size=$((size + s)) errors=$((errors + e))
  part_lists+=("$work/part$i.db") part_pois+=("$work/part$i.asc")
done
cat "${part_lists[@]}" >"$work/list.db"
rm -f "${part_lists[@]}"
list_bytes=$(stat -c %s "$work/list.db")

cap() { echo $(( $1 < 2147483647 ? $1 : 2147483647 )); }
expected="$(cap $records) $(cap $size) $(cap $errors)"

echo "list: $list_bytes bytes in $parts parts of $lines lines; load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
status=0
for jobs in "" "-j 1"; do
  # shellcheck disable=SC2086
  /usr/bin/time -f "%e s, peak memory %M KiB" -o "$work/time" \
    "$bin" $jobs "$work/list.db" -o "$work/list.asc" 2>"$work/list.err"
  got=$(figures "$work/list.err")
  echo "tarvik-convert${jobs:+ $jobs}: $(cat "$work/time"); $(cat "$work/list.err")"
  if [ "$got" != "$expected" ]; then
    echo "counters $got, expected the parts' sums $expected" >&2
    status=1
  fi
  if cat "${part_pois[@]}" | cmp -s - "$work/list.asc"; then
    echo "POI file ($(stat -c %s "$work/list.asc") bytes) equals the parts' POI files joined"
  else
    echo "POI file differs from the parts' POI files joined" >&2
    status=1
  fi
done
exit $status
