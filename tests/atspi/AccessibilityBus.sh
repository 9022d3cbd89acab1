#!/usr/bin/env bash
# Runs check.py as a screen reader reads the window: a virtual X server, a
# session bus with the accessibility bus on it, and the program started with
# its accessibility on, as it is under a desktop with a screen reader.
#   AccessibilityBus.sh PROGRAM CHECK.py
set -euo pipefail
program=$1
check=$2
work=$(mktemp -d)
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# -noreset: the server would otherwise reset whenever its last client goes
# (the bus launcher leaves after publishing the bus on the root window), and a
# client connecting just then is refused or cut off.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
export TARVIK_PROGRAM=$program
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  /usr/bin/python3 -u "$0"
' "$check"
