#!/usr/bin/env bash
# The real-keys desktop: Xvfb as the outer display and Xephyr nested inside it, covering it, with a
# D-Bus session, openbox and xcompmgr on the nested display; the program runs there with
# PEMO_OUTER_DISPLAY naming the outer display. Keys and clicks sent with XTest on the outer display
# go into Xephyr's window and reach the nested server from Xephyr's own keyboard and mouse, as a
# person's do: only the outer server knows they were injected. Everything is started here, waited
# for until it answers, and stopped by its process id. It runs as a fresh user (fresh_user.sh).
#   run_realkeys.sh <output folder> <program> [args]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
[ -n "${PEMO_FRESH_USER:-}" ] || exec "$here/fresh_user.sh" "$0" "$@"

pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap stop_all EXIT

# Waits until the command succeeds, at most $1 seconds; fails with a line on stderr.
wait_for() {
  local limit=$1 until=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$until" ]; then
      echo "run_realkeys: not within ${limit} s: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Inside the nested display's D-Bus session: the window manager and the compositing manager, each
# waited for until it manages the display, then the program.
if [ "${1:-}" = --session ]; then
  out=$2
  shift 2
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
  pids+=($!)
  wait_for 30 bash -c 'xwininfo -root -children | grep -q "\"xcompmgr\""'
  status=0
  "$@" || status=$?
  exit $status
fi

out=$1
shift
rm -rf "$out"
mkdir -p "$out"
# The tests run at local noon, as the desktop tier's do (run_desktop.sh says why).
offset=$(($(date -u +%-H) - 12))
export TZ="Etc/GMT$([ "$offset" -eq 0 ] || printf '%+d' "$offset")"
unset NO_AT_BRIDGE

# Each server writes its display number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$out/outer.display" 2>"$out/xvfb.log" &
pids+=($!)
wait_for 30 test -s "$out/outer.display"
outer=:$(cat "$out/outer.display")
DISPLAY=$outer Xephyr -displayfd 3 -screen 1280x800x24 -nolisten tcp -no-host-grab -noreset \
  3>"$out/nested.display" 2>"$out/xephyr.log" &
pids+=($!)
wait_for 30 test -s "$out/nested.display"
nested=:$(cat "$out/nested.display")
# Xephyr's window covers the outer screen from its top-left corner: a point on the outer screen
# is the same point on the nested one. The outer pointer rests over it, so the outer keyboard's
# focus (the pointer's window, with no window manager there) is Xephyr's.
DISPLAY=$outer xdotool mousemove 640 400

status=0
DISPLAY=$nested PEMO_OUTER_DISPLAY=$outer dbus-run-session -- "$here/run_realkeys.sh" --session "$out" "$@" || status=$?
exit $status
