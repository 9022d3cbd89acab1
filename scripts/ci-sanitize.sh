#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into ${ASAN_BUILD_DIR:-build-asan} and runs it. The fuzz targets are built
# there as corpus replayers, so the committed fuzz corpora (seeds and kept
# findings) run under these sanitizers and this compiler too. Extra arguments
# go to cmake's configure step.
source "$(dirname "$0")/common.sh"
tarvik_setup
build_dir=${ASAN_BUILD_DIR:-build-asan}
BUILD_DIR="$build_dir" tarvik_build -DTARVIK_WERROR=ON \
  -DTARVIK_SANITIZE=address,undefined -DTARVIK_BUILD_BENCH=OFF -DTARVIK_BUILD_FUZZERS=ON "$@"
tarvik_sanitizer_options
tarvik_ctest "$build_dir"
