#!/usr/bin/env bash
# Starts Tarvik as scripts/run.sh does, on a virtual X display, and drives it
# with real key presses and clicks: Edit1 holding "-" left by Tab and by a
# click on Convert, then Edit5 left empty by Tab. After each step it lists
# the program's top-level windows (an error box is a second one titled
# "Tarvik") and saves a screenshot to ${1:-build/entry-fields}/stepN.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
out=${1:-build/entry-fields}
mkdir -p "$out"
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" bash -c '
  out=$0
  build/app/Tarvik & pid=$!
  sleep 2
  step() {
    sleep 1
    echo "== $1"
    xwininfo -root -tree | grep "\"Tarvik\": (\"" || true
    import -window root "$out/$2.png"
    xdotool key Return   # OK on the box, if one is up
    sleep 0.5
  }
  # The window opens at 210, 105; Edit1 is at 32, 384 of its client area,
  # Button2 at 112, 506 and Edit5 at 480, 432.
  xdotool mousemove 250 495 click 1 key End shift+Home
  xdotool type -- "-"
  xdotool key Tab
  step "Tab from Edit1 holding -" step1
  xdotool mousemove 332 621 click 1
  step "click on Convert" step2
  xdotool key End shift+Home
  xdotool type -- "5"
  xdotool mousemove 698 543 click 1 key End shift+Home BackSpace Tab
  step "Tab from an empty Edit5" step3
  kill "$pid"
' "$out"
