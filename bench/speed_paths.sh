#!/usr/bin/env bash
# Each hand-made fast path against the same program with it switched off,
# side by side in one session, on the steps a user waits for:
#
#   bench/speed_paths.sh [NAME ...]      (default: every bench/switch-off/*.patch)
#
# bench/switch-off/NAME.patch switches one path off: its first line says
# what the program then does instead, its "steps:" line the steps it is
# timed on. For each NAME, the tracked files as they stand in the work tree
# are copied to ${BUILD_DIR:-build}-off/NAME/src, the patch applied there and
# the copy built in ${BUILD_DIR:-build}-off/NAME/build (only what the steps
# run), every copy before the first timing; then each step runs with both
# programs, in turns, REPEAT times (default 3):
#   list         tarvik-convert on a generated cache list of LINES lines
#                (default 1000000), -o /dev/null (no disk in the figure)
#   list-j1      the same on one thread (-j 1): the conversion's own work,
#                which the cores of the shared machine hide less
#   list-long-j1 the same with one more digit on each coordinate, so that
#                no coordinate is of the short form and each is written by
#                the legacy roundings (WriteFixed)
#   list-file    the same with -o FILE: the all-or-nothing save, synced
#   gpx          tarvik-convert on a generated pocket query of CACHES caches
#                (default 100000), -o /dev/null
#   window-read, window-convert, window-write
#                Read, Convert and Write of the list in the real window
#   window-lf-read, window-lf-convert, window-lf-write
#                the same for the list with LF line breaks alone (as a list
#                saved on Linux has them): Read then normalises every break
#                (offscreen), bench/WindowBenchmark.cpp's medians of RUNS
#                runs a process
# The commands are timed by hyperfine (RUNS runs, default 10, after 2 warm
# ones), the window by its benchmark. Every process is pinned to the cores
# CPUS (default 2-7). Prints each session's medians, then for each step the
# median of the sessions' medians with and without the path and their ratio
# (without / with: above 1 is the path's gain). Both programs must give the
# same POI bytes, or the figures say nothing. The machine's load shows in
# the figures: quote them with the load average.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
off_root=${build_dir}-off
cpus=${CPUS:-2-7}
runs=${RUNS:-10}
repeat=${REPEAT:-3}
lines=${LINES:-1000000}
caches=${CACHES:-100000}
pin=(taskset -c "$cpus")

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for patch in bench/switch-off/*.patch; do names+=("$(basename "$patch" .patch)"); done
fi
for name in "${names[@]}"; do
  [ -f "bench/switch-off/$name.patch" ] || { echo "no bench/switch-off/$name.patch" >&2; exit 2; }
done

steps_of() { sed -n 's/^steps: //p' "bench/switch-off/$1.patch"; }
needs_window() { case " $(steps_of "$1") " in *" window-"*) return 0 ;; esac; return 1; }

# The program as it stands, and its generators.
targets=(tarvik-convert tarvik_gen_cachelist tarvik_gen_gpx)
for name in "${names[@]}"; do needs_window "$name" && targets+=(tarvik_window_bench) && break; done
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" -j 6 --target "${targets[@]}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$work/list.db
gpx=$work/caches.gpx
"$build_dir/bench/tarvik_gen_cachelist" "$lines" 1 >"$list"
"$build_dir/bench/tarvik_gen_gpx" "$caches" 1 >"$gpx"
list_lf=$work/list-lf.db
tr -d '\r' <"$list" >"$list_lf"
list_long=$work/list-long.db
awk -F, -v OFS=, '$6 ~ /^-?[0-9]+\.[0-9]+$/ && $7 ~ /^-?[0-9]+\.[0-9]+$/ { $6 = $6 "1"; $7 = $7 "1" } 1' \
  "$list" >"$list_long"

# The copy with one path switched off, built in $off_root/NAME/build.
build_off() {
  local name=$1 src=$off_root/$1/src
  rm -rf "$src"
  mkdir -p "$src"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$src"
  rm -rf "$src/bench/switch-off"
  # patch, not git apply: inside the work tree git would skip every file of a
  # copy that is not at the top of a repository.
  if ! patch -d "$src" -p1 --forward --batch --silent <"bench/switch-off/$name.patch" >"$work/apply" 2>&1; then
    echo "$name.patch no longer applies: remake it against the code as it stands" >&2
    cat "$work/apply" >&2
    return 1
  fi
  # Every file the patch names must now differ from the tree's.
  local file
  for file in $(sed -n 's|^+++ b/||p' "bench/switch-off/$name.patch"); do
    if cmp -s "$file" "$src/$file"; then
      echo "$name.patch left $file as it was" >&2
      return 1
    fi
  done
  local gui=OFF off_targets=(tarvik-convert)
  needs_window "$name" && gui=ON && off_targets+=(tarvik_window_bench)
  cmake -S "$src" -B "$off_root/$name/build" -G Ninja -DTARVIK_BUILD_TESTS=OFF -DTARVIK_BUILD_GUI=$gui >/dev/null
  cmake --build "$off_root/$name/build" -j 6 --target "${off_targets[@]}" >/dev/null
}

# hyperfine with and without on one command line (the program's path first
# word): prints "with without" medians in ms.
time_command() {
  local off=$1
  shift
  local args="$*"
  "${pin[@]}" hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
    -n with "$build_dir/cli/tarvik-convert $args" -n without "$off/cli/tarvik-convert $args" >/dev/null 2>&1
  # Columns: command,mean,stddev,median,user,system,min,max (seconds).
  awk -F, 'NR == 2 { w = $4 } NR == 3 { o = $4 } END { printf "%.1f %.1f\n", w * 1000, o * 1000 }' "$work/times.csv"
}

# The window benchmark's Read, Convert and Write medians (ms) of one process
# (build, list).
window_steps() {
  QT_QPA_PLATFORM=offscreen "${pin[@]}" "$1/bench/tarvik_window_bench" "$2" --runs "$runs" 2>/dev/null |
    awk -v name="$(basename "$2")" '$1 == name { print $6, $7, $8 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "list: $lines lines ($(stat -c %s "$list") bytes); gpx: $caches caches ($(stat -c %s "$gpx") bytes)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, pinned to $cpus; $runs runs, $repeat sessions"
status=0
# Every build first, so that no build runs beside a timing.
built=()
for name in "${names[@]}"; do
  if build_off "$name"; then built+=("$name"); else status=1; fi
done
for name in "${built[@]}"; do
  echo
  echo "$name: $(head -n 1 "bench/switch-off/$name.patch")"
  off=$off_root/$name/build
  for input in "$list" "$gpx"; do
    "$build_dir/cli/tarvik-convert" "$input" -o "$work/with.asc" 2>/dev/null || true
    "$off/cli/tarvik-convert" "$input" -o "$work/without.asc" 2>/dev/null || true
    cmp -s "$work/with.asc" "$work/without.asc" || { echo "  POI bytes differ on $(basename "$input")" >&2; status=1; }
  done
  : >"$work/sessions"
  for ((s = 1; s <= repeat; ++s)); do
    for step in $(steps_of "$name"); do
      case $step in
        list) read -r w o < <(time_command "$off" "$list" -o /dev/null) ;;
        list-j1) read -r w o < <(time_command "$off" -j 1 "$list" -o /dev/null) ;;
        list-long-j1) read -r w o < <(time_command "$off" -j 1 "$list_long" -o /dev/null) ;;
        list-file) read -r w o < <(time_command "$off" "$list" -o "$work/poi.asc") ;;
        gpx) read -r w o < <(time_command "$off" "$gpx" -o /dev/null) ;;
        window-*)
          # Once a session for all three steps of a list, with and without
          # in turns.
          kind=crlf input=$list
          case $step in window-lf-*) kind=lf input=$list_lf ;; esac
          if [ ! -s "$work/window.$kind.$s" ]; then
            read -r wr wc ww < <(window_steps "$build_dir" "$input")
            read -r orr oc ow < <(window_steps "$off" "$input")
            echo "$wr $orr $wc $oc $ww $ow" >"$work/window.$kind.$s"
          fi
          read -r wr orr wc oc ww ow <"$work/window.$kind.$s"
          case ${step#window-lf-} in
            read | window-read) w=$wr o=$orr ;;
            convert | window-convert) w=$wc o=$oc ;;
            *) w=$ww o=$ow ;;
          esac
          ;;
        *) echo "  unknown step $step" >&2; status=1; continue ;;
      esac
      echo "$step $w $o" >>"$work/sessions"
      printf '  session %d %-15s with %8.1f ms  without %8.1f ms  %5.2fx\n' "$s" "$step" "$w" "$o" \
        "$(awk -v w="$w" -v o="$o" 'BEGIN { print o / w }')"
    done
    rm -f "$work"/window.*
  done
  for step in $(steps_of "$name"); do
    w=$(awk -v s="$step" '$1 == s { print $2 }' "$work/sessions" | median)
    o=$(awk -v s="$step" '$1 == s { print $3 }' "$work/sessions" | median)
    printf '  %-15s median with %8.1f ms  without %8.1f ms  ratio %5.2fx\n' "$step" "$w" "$o" \
      "$(awk -v w="$w" -v o="$o" 'BEGIN { print o / w }')"
  done
done
exit $status
