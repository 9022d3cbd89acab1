#!/usr/bin/env bash
# The GPX reader's rate against xmlwf's (expat's own checker) on the same
# file, side by side in one hyperfine session, every command pinned to one
# core; xmlwf -r (read in pieces) and tarvik-convert -j 1 on the same file
# for the record.
#
#   bench/gpx_reader_rate.sh [CACHES] [RUNS]   (default 102000 caches, about 300 MB; 10 runs)
#
# CPU=n picks the core (default 2); GPX=FILE times that file instead of a
# generated one. xmlwf comes with Debian's expat package. Prints each median,
# each rate (bytes / median) and the reader's rate as a multiple of xmlwf's,
# with the bar it must reach (0.8). The machine's load shows in the figures:
# quote them with the load average.
set -euo pipefail
cd "$(dirname "$0")/.."

caches=${1:-102000}
runs=${2:-10}
cpu=${CPU:-2}
build_dir=${BUILD_DIR:-build}
read_bin=$build_dir/bench/tarvik_gpx_read
gen=$build_dir/bench/tarvik_gen_gpx
convert=$build_dir/cli/tarvik-convert
command -v xmlwf >/dev/null || { echo "xmlwf is missing: apt-get install expat" >&2; exit 2; }
[ -x "$read_bin" ] && [ -x "$gen" ] || ninja -C "$build_dir" tarvik_gpx_read tarvik_gen_gpx >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gpx=${GPX:-$work/caches.gpx}
[ -n "${GPX:-}" ] || "$gen" "$caches" 1 >"$gpx"
bytes=$(stat -L -c %s "$gpx")

# Both must take the file, or the times say nothing.
xmlwf "$gpx" >"$work/xmlwf.out"
[ ! -s "$work/xmlwf.out" ] || { cat "$work/xmlwf.out" >&2; exit 1; }
echo "file: $bytes bytes, $("$read_bin" "$gpx")"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, pinned to core $cpu"

# xmlwf maps the file and parses it in one call; "xmlwf -r" reads it in
# pieces as the reader is fed, which costs expat a pass over every piece to
# keep its line and column numbers: the reference for a streaming reader.
commands=(-n xmlwf "xmlwf $gpx" -n reader "$read_bin $gpx" -n "xmlwf-r" "xmlwf -r $gpx")
[ -x "$convert" ] && commands+=(-n "convert-j1" "$convert -j 1 $gpx -o /dev/null")
taskset -c "$cpu" hyperfine -N --style basic --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  "${commands[@]}" >/dev/null

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, -v bytes="$bytes" '
  NR > 1 { name[NR] = $1; median[NR] = $4; n = NR }
  END {
    for (i = 2; i <= n; ++i)
      printf "%-11s median %8.1f ms  %7.1f MB/s  %5.3fx xmlwf\n", name[i], median[i] * 1000,
             bytes / median[i] / 1e6, median[2] / median[i]
    ratio = median[2] / median[3]
    printf "reader at %.3f times xmlwf'"'"'s rate: %s the bar of 0.8\n", ratio, (ratio >= 0.8 ? "meets" : "below")
  }' "$work/times.csv"
