#!/usr/bin/env bash
# The perch's follow probe over AT-SPI on a virtual desktop (Xvfb, a D-Bus session, openbox), with
# a GTK form's entry focused: median, p95 and slowest of 200 probes, with the load average.
#   bench/focus_probe.sh [build folder]
set -euo pipefail
build=${1:-build}
bench=$build/bench/focus_probe_bench
app=$build/tests/platform/atspi/a11y_form_app
for needed in "$bench" "$app"; do
  if [ ! -x "$needed" ]; then
    echo "focus_probe: $needed is not built; skipped" >&2
    exit 0
  fi
done
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  openbox --sm-disable & wm=$!
  sleep 0.7
  "$2" entry & app=$!
  sleep 1.5
  status=0
  "$1" "$app" 200 || status=$?
  kill "$app" "$wm"; wait "$app" "$wm" 2>/dev/null || true
  exit $status
' bash "$bench" "$app"
