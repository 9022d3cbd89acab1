#!/usr/bin/env bash
# Builds Tarvik, starts it as scripts/run.sh does on a virtual X display and
# saves the window's area of the screen to docs/screenshot.png (or $1); then
# the window with marked input lines after a Convert to docs/marks.png (or
# $2), and the same in qt6ct's dark colour scheme "darker" to
# docs/marks-dark.png (or $3). The program runs on a settings folder of its
# own, so the pictures show its start values whatever the user keeps.
source "$(dirname "$0")/common.sh"
tarvik_setup
tarvik_build
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config
out=${1:-docs/screenshot.png}
mkdir -p "$(dirname "$out")"
# The window opens at 210, 105 with a client area of 720 x 535; the display
# has no window manager, so the client area is all there is of it.
tarvik_on_display bash -c '
  build/app/Tarvik & pid=$!
  sleep 3
  import -window root -crop 720x535+210+105 +repage "$0"
  kill "$pid"
' "$out"
echo "saved $out"
marks=${2:-docs/marks.png}
cmake --build "${BUILD_DIR:-build}" --target tarvik_marks_screenshot >/dev/null
tarvik_on_display "${BUILD_DIR:-build}/app/tarvik_marks_screenshot" "$marks"
echo "saved $marks"
dark=${3:-docs/marks-dark.png}
mkdir -p "$config/qt6ct"
printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
  > "$config/qt6ct/qt6ct.conf"
QT_QPA_PLATFORMTHEME=qt6ct tarvik_on_display "${BUILD_DIR:-build}/app/tarvik_marks_screenshot" "$dark"
echo "saved $dark"
