#!/usr/bin/env bash
# The whole test suite with the software extended type forced in place of the
# x87 long double (-DTARVIK_SOFTWARE_EXTENDED=ON), built into
# ${SOFT_BUILD_DIR:-build-soft}: the number code, its oracle cross-checks and
# everything above them as they run where long double is no x87 type.
# TARVIK_LONG_SWEEP=1 makes the sweeps long; extra arguments go to cmake's
# configure step.
source "$(dirname "$0")/common.sh"
BUILD_DIR=${SOFT_BUILD_DIR:-build-soft} bash scripts/test.sh -DTARVIK_SOFTWARE_EXTENDED=ON "$@"
