#!/usr/bin/env bash
# The X11 desktop's figures (bench/x11/x11_desktop_bench.cpp) on Xvfb with openbox and an xterm in
# front; everything started here is stopped by its pid.
#   bench/x11_desktop.sh [build folder]
set -euo pipefail
build=${1:-build}
bench=$build/bench/x11/x11_desktop_bench
if [ ! -x "$bench" ]; then
  echo "x11_desktop: $bench is not built; skipped" >&2
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  openbox --sm-disable >/dev/null 2>&1 & wm=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  xterm -geometry 80x24 & term=$!
  for _ in $(seq 100); do xdotool search --pid "$term" >/dev/null 2>&1 && break; sleep 0.05; done
  xdotool windowactivate --sync "$(xdotool search --pid "$term" | head -1)" || true
  "$1" || status=$?
  kill "$term" "$wm"; wait "$term" "$wm" 2>/dev/null || true
  exit "${status:-0}"
' bash "$bench"
