#!/usr/bin/env bash
# Runs a desktop test program on a virtual X display with its own D-Bus session and a compositing
# manager started here (and stopped by its process id), as a fresh user (fresh_user.sh):
#   run_desktop.sh <program> <output folder> [args]
set -euo pipefail
[ -n "${PEMO_FRESH_USER:-}" ] || exec "$(dirname "$(realpath "$0")")/fresh_user.sh" "$0" "$@"
program=$1; out=$2; shift 2
rm -rf "$out"; mkdir -p "$out"
# The pet greets the user at certain local hours a few seconds after she starts; the tests watch
# her bubbles and frames and must not depend on the hour they run at, so their local time is
# around noon (whole-hour zones, which the pages' time zone data knows by these names).
offset=$(( $(date -u +%-H) - 12 ))
export TZ="Etc/GMT$( [ "$offset" -eq 0 ] || printf '%+d' "$offset")"
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -u
  program=$1; out=$2; shift 2
  export NO_AT_BRIDGE=1
  xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
  compositor=$!
  # Running once it has registered as the compositing manager (its window, named for it).
  for _ in $(seq 600); do
    xwininfo -root -children 2>/dev/null | grep -q "\"xcompmgr\"" && break
    sleep 0.05
  done
  status=0
  "$program" --out "$out" --compositor-pid "$compositor" "$@" || status=$?
  kill "$compositor" 2>/dev/null || true
  wait "$compositor" 2>/dev/null || true
  exit $status
' run-desktop "$program" "$out" "$@"
