# The preamble of the scripts, sourced by each of them: it stops at the first
# failing command, moves to the top of the source tree and gives
#   tarvik_setup             installs the Debian packages that are missing
#   tarvik_build [args]      configures and builds into ${BUILD_DIR:-build};
#                            args go to cmake's configure step
#   tarvik_ctest DIR         runs every test of the build in DIR
#   tarvik_on_display CMD    runs CMD on a virtual X display of 1024 x 768
#   tarvik_sanitizer_options sets the options of every sanitized run (those
#                            already in the environment win)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

tarvik_setup() { bash scripts/setup.sh; }

tarvik_build() { bash scripts/build.sh "$@"; }

tarvik_ctest() { ctest --test-dir "$1" --output-on-failure -j "$(nproc)"; }

tarvik_on_display() { xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$@"; }

tarvik_sanitizer_options() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:symbolize=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
}
