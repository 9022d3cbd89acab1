#!/usr/bin/env bash
# Time and peak memory of tarvik-convert on GPX files that give no lines (a
# track log, say) and on two endless inputs from a pipe, to show time linear
# in the size and memory flat:
#
#   bench/gpx_bounded.sh [FILE ...]      (default: no files, the pipes only)
#
# Each FILE is converted with -j 1 and -j 3 to /dev/null, RUNS times (default
# 3): the median wall time, the rate (bytes / median), the largest peak RSS,
# the exit code and the first line of the message. Then from a pipe, once
# each: 2 GiB of empty lines (a cache list of nothing but blank lines), and a
# comment that never ends (`<gpx><!--` and 300 MB of "x" lines), which the
# reader refuses once it holds more markup than it may. CPU=n pins every run
# to that core (default: none).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-3}
build_dir=${BUILD_DIR:-build}
bin=$build_dir/cli/tarvik-convert
[ -x "$bin" ] || ninja -C "$build_dir" tarvik-convert >/dev/null
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: wall seconds, peak RSS in KiB, exit code on the first line of
# $work/run, the command's standard error after it.
measure() {
  set +e
  "${pin[@]}" /usr/bin/time -f "%e %M %x" -o "$work/time" "$@" 2>"$work/err" >/dev/null
  set -e
  { tail -n 1 "$work/time"; cat "$work/err"; } >"$work/run"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '%-28s %4s %6s %10s %9s %10s  %s\n' file jobs exit median rate "peak RSS" message
for file in "$@"; do
  bytes=$(stat -L -c %s "$file")
  for jobs in 1 3; do
    : >"$work/times"
    peak=0
    for ((i = 0; i < runs; ++i)); do
      measure "$bin" -j "$jobs" "$file" -o /dev/null
      read -r seconds rss code <"$work/run"
      echo "$seconds" >>"$work/times"
      ((rss > peak)) && peak=$rss
    done
    median=$(sort -n "$work/times" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
    printf '%-28s %4s %6s %9.2fs %5.0f MB/s %6.1f MiB  %s\n' "$(basename "$file") ($((bytes / 1000000)) MB)" \
      "$jobs" "$code" "$median" "$(awk -v b="$bytes" -v t="$median" 'BEGIN { print (t > 0 ? b / t / 1e6 : 0) }')" \
      "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$(sed -n 2p "$work/run")"
  done
done

pipe_case() {
  local name=$1
  shift
  set +e
  ("$@") | "${pin[@]}" /usr/bin/time -f "%e %M %x" -o "$work/time" "$bin" - -o /dev/null 2>"$work/err" >/dev/null
  set -e
  read -r seconds rss code < <(tail -n 1 "$work/time")
  printf '%-28s %4s %6s %9.2fs %10s %6.1f MiB  %s\n' "$name" - "$code" "$seconds" - \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(head -n 1 "$work/err")"
}
pipe_case "2 GiB of empty lines" sh -c "yes '' | head -c 2G"
pipe_case "endless comment, 300 MB" sh -c "printf '<gpx><!--'; yes x | head -c 300M"
