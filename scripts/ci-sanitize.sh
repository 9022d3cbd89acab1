#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into ${ASAN_BUILD_DIR:-build-asan} and runs it. The fuzz targets are built
# there as corpus replayers, so the committed fuzz corpora (seeds and kept
# findings) run under these sanitizers and this compiler too. Extra arguments
# go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${ASAN_BUILD_DIR:-build-asan}
BUILD_DIR="$build_dir" bash scripts/build.sh -DTARVIK_WERROR=ON \
  -DTARVIK_SANITIZE=address,undefined -DTARVIK_BUILD_BENCH=OFF -DTARVIK_BUILD_FUZZERS=ON "$@"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
