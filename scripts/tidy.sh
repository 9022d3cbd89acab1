#!/usr/bin/env bash
# clang-tidy over the production sources (platform convert panes files
# inputs poi stream cli window app, and the project's headers they include),
# with the checks of .clang-tidy, a file at a time on every core; any finding
# fails the script. The tests, fuzz targets and benchmarks are left out:
# they run under the sanitizers instead, and a fault there is a test's, not
# the program's.
#
# Only the compile commands are needed, so the build into
# ${TIDY_BUILD_DIR:-build-tidy} is configured, never built. It is clang's,
# the compiler clang-tidy's own front end is.
source "$(dirname "$0")/common.sh"
bash scripts/setup.sh tidy
build_dir=${TIDY_BUILD_DIR:-build-tidy}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
  -DTARVIK_BUILD_TESTS=OFF -DTARVIK_BUILD_BENCH=OFF -DTARVIK_BUILD_FUZZERS=OFF >/dev/null

folders='platform|convert|panes|files|inputs|poi|stream|cli|window|app'
count=$(grep -cE "\"file\": \"$PWD/($folders)/" "$build_dir/compile_commands.json")
# run-clang-tidy prints each command it starts and clang-tidy's count of the
# warnings it suppressed (those outside the project); only findings are kept,
# without colours.
run-clang-tidy -p "$build_dir" -j "$(nproc)" -quiet "^$PWD/($folders)/" 2>&1 |
  sed -r -e 's/\x1b\[[0-9;]*m//g' -e '/^clang-tidy(-[0-9]+)? /d' \
    -e '/^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$/d'
echo "clang-tidy: $count files, no finding"
