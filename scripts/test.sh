#!/usr/bin/env bash
# Builds everything and runs every test. TARVIK_LONG_SWEEP=1 also runs the
# long random cross-checks of the number code.
source "$(dirname "$0")/common.sh"
tarvik_setup
tarvik_build -DTARVIK_WERROR=ON "$@"
tarvik_ctest "${BUILD_DIR:-build}"
