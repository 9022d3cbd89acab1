#!/usr/bin/env bash
# Tarvik on arm64 (64-bit ARM Linux), built on an amd64 Debian 12 machine:
#  1. installs Debian's cross compiler, qemu's user-mode emulator and the
#     arm64 builds of the libraries beside the host's own (multiarch);
#  2. cross-builds the window, tarvik-convert, their libraries and their tests
#     (no benchmarks, no fuzz targets) into ${ARM64_BUILD_DIR:-build-arm64}
#     with cmake/arm64-toolchain.cmake;
#  3. runs the tests under qemu (the toolchain file's emulator);
#  4. runs the arm64 tarvik-convert and the x86-64 one of ${BUILD_DIR:-build}
#     (built here when missing) on the test data and a generated list with
#     several option sets, and fails on any difference in the bytes written,
#     the messages or the exit status.
# Runs as root or with sudo. TARVIK_JOBS sets the build's and ctest's jobs
# (default: one per core). Extra arguments go to cmake's configure step.
source "$(dirname "$0")/common.sh"

build_dir=${ARM64_BUILD_DIR:-build-arm64}
native_build_dir=${BUILD_DIR:-build}
# Where a build leaves tarvik-convert, inside its build folder.
convert_in_build=cli/tarvik-convert
jobs=${TARVIK_JOBS:-$(nproc)}

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# --- 1. What the cross build and qemu need ----------------------------------

# The host's tools: cmake, ninja, help2man, Qt's moc, rcc and uic, gpsbabel.
tarvik_setup

# qemu-user-static is the emulator the kernel starts for an arm64 program
# (binfmt_misc, below); qemu-user's qemu-aarch64 is the one ctest starts.
host_packages=(crossbuild-essential-arm64 qemu-user qemu-user-static)
# The arm64 libraries, as scripts/setup.sh names the host's. The X test
# libraries only let the real-input suites configure; those are not run.
# pkg-config:arm64 brings aarch64-linux-gnu-pkg-config.
arm64_packages=(
  libexpat1-dev libzip-dev zlib1g-dev libgtest-dev pkg-config
  qt6-base-dev libqscintilla2-qt6-dev libgl-dev
  libxtst-dev libxfixes-dev
)
missing=()
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in "${host_packages[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${arm64_packages[@]}"; do installed "$p:arm64" || missing+=("$p:arm64"); done
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${as_root[@]}" dpkg --add-architecture arm64
  fi
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests start tarvik-convert as a process (with a preloaded arm64 shim
# for some), and the manual page check runs it from a shell: the kernel
# hands such an arm64 program to qemu-aarch64-static once binfmt_misc knows
# the format. Only the arm64 entry of qemu-user-static is registered.
binfmt=/proc/sys/fs/binfmt_misc
if ! grep -qs '^enabled' "$binfmt/qemu-aarch64"; then
  mountpoint -q "$binfmt" || "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
  [ -e "$binfmt/qemu-aarch64" ] && echo -1 | "${as_root[@]}" tee "$binfmt/qemu-aarch64" >/dev/null
  "${as_root[@]}" tee "$binfmt/register" </usr/lib/binfmt.d/qemu-aarch64.conf >/dev/null
fi
# qemu takes the arm64 C library and loader of multiarch (libc6:arm64), as
# the toolchain file says: a prefix would mix in the cross compiler's older
# loader.
unset QEMU_LD_PREFIX

# --- 2. The cross build ------------------------------------------------------

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/arm64-toolchain.cmake" \
  -DTARVIK_WERROR=ON -DTARVIK_BUILD_BENCH=OFF -DTARVIK_BUILD_FUZZERS=OFF "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
arm64_convert=$build_dir/$convert_in_build
file -b "$arm64_convert" | grep -q 'ARM aarch64' || { echo "$arm64_convert is no arm64 program" >&2; exit 1; }

# --- 3. The tests under qemu -------------------------------------------------

# Left out, as they cannot run under qemu's user-mode emulation:
# - the suites that drive the program on a virtual X server (real input
#   through XTest, the busy cursor, the screen reader's AT-SPI bus): they need
#   Xvfb, a window manager and the accessibility bus beside an emulated
#   program whose start and every event take many times as long, and they
#   check the X side, which is the host's; the window's own suites run on
#   Qt's offscreen platform and do run here;
# - a failed write with the preloaded seam, whose message check also sees the
#   x86-64 shell that starts the command complain that it cannot preload the
#   arm64 seam (on an arm64 machine the shell is arm64 too);
# - the end of a save by the highest real-time signal: qemu keeps the host's
#   highest real-time signals for itself and does not deliver that one;
# - the end of a save by a fault signal sent with kill() (SEGV, BUS, FPE, ILL,
#   TRAP): qemu takes these host signals as faults of the code it emulates,
#   and at times ends the program by another signal or not at all (seen for
#   SEGV, FPE and ILL in repeated runs). The other 18 signals are run.
not_under_qemu='^(tarvik_(x11_tests|x11_wm_tests|x11_busy_tests|screen_reader_tests)'
not_under_qemu+='|WithoutUnnamedTempFiles\.AFailedWriteLeavesNoTemporaryFile'
not_under_qemu+='|Signals/EndingSignal\.InTheMiddleOfASaveLeavesNoTemporaryFile/(RTMAX|SEGV|BUS|FPE|ILL|TRAP)( .*)?)$'
# Two window suites run outside ctest, without their one function each that
# starts tarvik-convert with QProcess: Qt starts a process with
# clone(CLONE_VM | CLONE_VFORK | CLONE_PIDFD), which qemu refuses (EINVAL).
process_suites=(tarvik_window_tests tarvik_line_marks_tests)
process_functions='^(SameBytesAndCountersAsTheBatchConverter|SameFailuresAsTheBatchReport)$'
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" \
  -E "$not_under_qemu|^($(IFS='|'; echo "${process_suites[*]}"))$"
for suite in "${process_suites[@]}"; do
  program=$build_dir/tests/$suite
  functions=$(QT_QPA_PLATFORM=offscreen qemu-aarch64 "$program" -functions | sed 's/()$//')
  kept=$(grep -Ev "$process_functions" <<<"$functions")
  [ "$(wc -l <<<"$functions")" -eq "$(($(wc -l <<<"$kept") + 1))" ] ||
    { echo "$suite: not exactly one function left out of $(wc -l <<<"$functions")" >&2; exit 1; }
  echo "=== $suite under qemu, without the function that starts a process"
  # shellcheck disable=SC2086 # one argument per function
  (cd "$build_dir/tests" && QT_QPA_PLATFORM=offscreen qemu-aarch64 "./$suite" $kept | grep -Ev '^(PASS|QWARN|QDEBUG) ')
done

# --- 4. The arm64 command against the x86-64 one -----------------------------

native_convert=$native_build_dir/$convert_in_build
native_generator=$native_build_dir/bench/tarvik_gen_cachelist
if [ ! -x "$native_convert" ] || [ ! -x "$native_generator" ]; then
  echo "=== building the x86-64 tarvik-convert into $native_build_dir for the comparison"
  [ -f "$native_build_dir/CMakeCache.txt" ] || cmake -S . -B "$native_build_dir" -G Ninja -DTARVIK_WERROR=ON >/dev/null
  cmake --build "$native_build_dir" -j "$jobs" --target tarvik-convert tarvik_gen_cachelist
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# run SIDE ARGS...: the native or the arm64 command with ARGS, its standard
# output, standard error and exit status kept in $work/SIDE.out, .err and
# .status, the name of $work made "WORK" in the messages.
run() {
  local side=$1 program=$native_convert status=0
  shift
  [ "$side" = native ] || program=$arm64_convert
  "$program" "$@" >"$work/$side.out" 2>"$work/$side.err" || status=$?
  echo "$status" >"$work/$side.status"
  sed -i "s|$work|WORK|g" "$work/$side.err"
}
runs=0
differ=0
bytes=0
# compare WHAT: the two sides' kept results, byte for byte.
compare() {
  runs=$((runs + 1))
  bytes=$((bytes + $(stat -c %s "$work/native.out")))
  local part
  for part in out err status; do
    if ! cmp -s "$work/native.$part" "$work/arm64.$part"; then
      differ=$((differ + 1))
      echo "DIFFERS ($part): tarvik-convert $1" >&2
      diff <(head -c 2000 "$work/native.$part" | cat -v) <(head -c 2000 "$work/arm64.$part" | cat -v) | head -20 >&2 || true
      return
    fi
  done
}

# A list of 20,000 lines from the seeded generator: every cache type, accented
# names, faulty lines and coordinates at the digits' limits.
"$native_generator" 20000 7 >"$work/generated.txt"
inputs=(
  "$work/generated.txt" tests/data/pocket-query.db tests/data/pocket-query.gpx tests/data/weekend.zip
  tests/data/pq/*.gpx tests/data/pq/*.zip tests/data/zip/*.zip
)
option_sets=(
  ''
  '--report'
  '--types=Trad,Unkn,Other --comment=type,text --text-length=12'
  '--lon-min=-10.5 --lon-max=30.25 --lat-min=35 --lat-max=60.000001 --report'
  '--comment= --text-length=0'
  '--leave-out=found,disabled,archived --waypoints --report'
  '--format=ov2 --types=Trad,Mult,Webc,Even,Virt,Unkn,Other'
  '--format=gpx --proximity=Trad=250,Other=100,Waypoint=50 --waypoints'
  '-j 1 --text-length=200 --report'
)
for input in "${inputs[@]}"; do
  for options in "${option_sets[@]}"; do
    # shellcheck disable=SC2086 # an option set is split into its words
    for side in native arm64; do run $side $options "$input"; done
    compare "$options $input"
  done
done
# One file per type, the folders compared whole.
split=(--format=ov2 --waypoints '--proximity=Trad=250,Waypoint=50' tests/data/pq/1234567.zip tests/data/pocket-query.gpx)
for side in native arm64; do
  mkdir "$work/split"
  run $side --split-by-type "$work/split" "${split[@]}"
  mv "$work/split" "$work/split-$side"
done
compare "--split-by-type DIR ${split[*]}"
if ! diff -r "$work/split-native" "$work/split-arm64" >&2; then
  differ=$((differ + 1))
  echo "DIFFERS: the files of --split-by-type" >&2
fi
echo "The arm64 tarvik-convert against the x86-64 one ($bytes bytes of output from the x86-64 one"
echo "and $(find "$work/split-native" -type f | wc -l) files of --split-by-type): runs with the same bytes, messages and status"
echo "arm64: $((runs - differ)) passed, $differ failed"
[ "$differ" -eq 0 ]
