#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into ${FUZZ_BUILD_DIR:-build-fuzz}, then runs each
# target for TARVIK_FUZZ_SECONDS (default 60) over its committed corpus,
# TARVIK_FUZZ_PARALLEL (default 2) at a time. Any finding (a failed property,
# a crash, a sanitizer report, a leak, a timeout or running out of memory)
# fails the script; the input that shows it is saved in the build directory's
# findings/ and named in the output.
#
# Arguments, when given, name the targets to run (default: all);
# TARVIK_FUZZ_FLAGS adds libFuzzer flags (e.g. -use_value_profile=1). New inputs
# that a run finds go to the build directory's corpus/<target>, never into the
# committed corpus. TARVIK_SOFTWARE_EXTENDED=ON builds the targets with the
# software extended type in place of the x87 long double, into
# ${FUZZ_BUILD_DIR:-build-fuzz-soft}.
source "$(dirname "$0")/common.sh"
tarvik_setup

software_extended=${TARVIK_SOFTWARE_EXTENDED:-OFF}
if [ "$software_extended" = ON ]; then
  build_dir=${FUZZ_BUILD_DIR:-build-fuzz-soft}
else
  build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
fi
seconds=${TARVIK_FUZZ_SECONDS:-60}
parallel=${TARVIK_FUZZ_PARALLEL:-2}

CC=clang CXX=clang++ BUILD_DIR="$build_dir" tarvik_build \
  -DTARVIK_BUILD_FUZZERS=ON -DTARVIK_SANITIZE=address,undefined -DTARVIK_WERROR=ON \
  -DTARVIK_BUILD_TESTS=OFF -DTARVIK_BUILD_BENCH=OFF -DTARVIK_BUILD_GUI=OFF \
  -DTARVIK_SOFTWARE_EXTENDED="$software_extended"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

mkdir -p "$build_dir/findings" "$build_dir/logs"
tarvik_sanitizer_options

run_one() {
  local target=$1
  local work="$build_dir/corpus/$target"
  mkdir -p "$work"
  if "$build_dir/fuzz/$target" "$work" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build_dir/findings/$target-" ${TARVIK_FUZZ_FLAGS:-} \
      >"$build_dir/logs/$target.log" 2>&1; then
    echo "$target: $(grep -E '^(#[0-9]+\s+DONE|stat::number_of_executed_units)' \
      "$build_dir/logs/$target.log" | tr -s ' \t' ' ' | paste -sd ';')"
  else
    echo "$target: FINDING (log $build_dir/logs/$target.log)"
    tail -n 40 "$build_dir/logs/$target.log"
    return 1
  fi
}
export -f run_one
export build_dir seconds

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
