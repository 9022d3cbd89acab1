#!/usr/bin/env bash
# Builds and starts Tarvik.
source "$(dirname "$0")/common.sh"
tarvik_setup
tarvik_build
program=${BUILD_DIR:-build}/app/Tarvik
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "The window is not built yet; the conversion core and its tests are (scripts/test.sh)."
