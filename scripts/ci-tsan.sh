#!/usr/bin/env bash
# Builds the suites that run threaded code with ThreadSanitizer into
# ${TSAN_BUILD_DIR:-build-tsan} and runs them. Extra arguments go to cmake's
# configure step.
#
# The suites are those labelled "threads" in tests/CMakeLists.txt, built by
# its target tarvik_threads_tests (ctest -L threads):
#   tarvik_stream_tests          the streaming conversion on several workers
#                                in the process (chunk edges, a failing
#                                read), and tarvik-convert -j on pipes
#   tarvik_file_tests            tarvik-convert on the cores there are and
#                                with -j, the background sync of a save, the
#                                removal of temporary files on a signal
#   tarvik_export_tests          the POI lines by type from several workers
#   tarvik_export_command_tests  tarvik-convert -j 1 and -j 8, POI files
#   tarvik_gpx_command_tests     tarvik-convert -j on GPX files and pipes
#   tarvik_bad_input_tests       tarvik-convert's faults, on several workers
#   the window's tarvik_command_feedback_tests, tarvik_gpx_window_tests,
#   tarvik_pocket_query_window_tests, tarvik_export_dialog_tests and
#   tarvik_bad_input_window_tests: the window's Convert and Export, where a
#   conversion's threads run under Qt.
# Left out of the window's: tarvik_window_tests and tarvik_line_marks_tests,
# which compare the window with tarvik-convert started by QProcess. Qt 6.4
# starts a process with a clone that shares the parent's memory; GCC's
# ThreadSanitizer then stops checking the thread that started it (or, with
# Qt's calls ignored, ends the process at its next thread), and clang's
# fails a check at once. Their Convert runs in the suites above too.
# The GPX and zip inputs are read on the caller's thread; the other suites
# run nothing threaded of Tarvik's. The X server and screen reader suites
# are left out: they add the X and D-Bus libraries' own threads and no
# thread of Tarvik's that the window suites do not run.
#
# GCC's ThreadSanitizer, as the suite is built everywhere else (clang cannot
# build the window with the project's warnings as errors). Debian's Qt is
# not built with ThreadSanitizer: scripts/tsan.supp says what of it the
# sanitizer leaves alone, and why.
source "$(dirname "$0")/common.sh"
tarvik_setup
build_dir=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -G Ninja -DTARVIK_WERROR=ON -DTARVIK_SANITIZE=thread \
  -DTARVIK_BUILD_BENCH=OFF -DTARVIK_BUILD_FUZZERS=OFF "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target tarvik_threads_tests
# halt_on_error: the first report ends the process, which fails its test
# (tarvik-convert run by a test too: its exit status is checked).
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -L threads
