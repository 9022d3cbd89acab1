#!/usr/bin/env bash
# Builds and starts Tarvik.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -x build/app/Tarvik ]; then
  exec build/app/Tarvik "$@"
fi
echo "The window is not built yet; the conversion core and its tests are (scripts/test.sh)."
