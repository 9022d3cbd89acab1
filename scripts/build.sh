#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}. Extra arguments go to cmake's
# configure step (e.g. -DTARVIK_SANITIZE=address,undefined); CC and CXX pick
# the compiler of a new build directory.
source "$(dirname "$0")/common.sh"
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
