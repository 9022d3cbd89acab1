#!/usr/bin/env bash
# Builds everything and runs every test. TARVIK_LONG_SWEEP=1 also runs the
# long random cross-checks of the number code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DTARVIK_WERROR=ON "$@"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
