#!/usr/bin/env bash
# One selection capture on a virtual desktop (Xvfb, a D-Bus session, openbox), with a GTK entry in
# front: median, p95 and fastest of 20 captures, with the load average.
#   bench/selection_capture.sh [build folder]
set -euo pipefail
build=${1:-build}
bench=$build/bench/selection_capture_bench
app=$build/tests/platform/x11/capture_entry_app
for needed in "$bench" "$app"; do
  if [ ! -x "$needed" ]; then
    echo "selection_capture: $needed is not built; skipped" >&2
    exit 0
  fi
done
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  openbox --sm-disable & wm=$!
  sleep 0.7
  "$2" "words to copy" & app=$!
  sleep 1.5
  status=0
  "$1" "$app" 20 || status=$?
  kill "$app" "$wm"; wait "$app" "$wm" 2>/dev/null || true
  exit $status
' bash "$bench" "$app"
