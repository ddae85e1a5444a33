#!/usr/bin/env bash
# The harness's desktop mode on a real X server with openbox: XTest keys and clicks count as
# injected only, activating a window adds a window event while moving an untracked one does not,
# and the application in front is captured with its process (a frame 159 pixels wide gives none,
# nor does a dock); a full-screen application in front is seen as such.
# Run inside xvfb-run and dbus-run-session; everything started here is stopped by its pid.
#   desktop_mode.sh PEMO_HARNESS X11_TEST_WINDOW
set -u
harness=$1
testwin=$2
work=$(mktemp -d)
pids=()
failures=0

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

check() {  # check DESCRIPTION ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: got '$2', wanted '$3'"; failures=$((failures + 1)); fi
}

# xdotool activates windows only once the manager lists _NET_ACTIVE_WINDOW; a loaded machine can
# take seconds to start openbox, and one that exits early is started again (its log is shown).
manager_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
start_window_manager() {
  local attempt
  for attempt in 1 2 3; do
    openbox --sm-disable >"$work/openbox.$attempt.log" 2>&1 &
    local manager=$!
    pids+=("$manager")
    for _ in $(seq 400); do
      manager_ready && return 0
      kill -0 "$manager" 2>/dev/null || break
      sleep 0.05
    done
    echo "openbox (attempt $attempt) is not managing the display:"
    cat "$work/openbox.$attempt.log"
    kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null
  done
  return 1
}
if ! start_window_manager; then
  echo "FAIL: no window manager on $DISPLAY; the window checks cannot run"
  exit 1
fi

coproc H { "$harness" --bridge-port 0 --linux-desktop 2>"$work/harness.err"; }
pids+=("$H_PID")

ask() {  # prints the first non-event line answered to the request $1
  echo "$1" >&"${H[1]}"
  local line
  while read -t 5 -r line <&"${H[0]}"; do
    case $line in *'"event"'*) continue ;; esac
    echo "$line"
    return 0
  done
  echo "no answer"
}
field() { grep -o "\"$2\":[^,}]*" <<<"$1" | head -1 | cut -d: -f2; }
counters() { ask '{"desktop":{"counters":true}}'; }
window() {  # window WIDTH HEIGHT [TYPE [fullscreen]]: starts a test window, prints "pid id"
  local out="$work/win.$RANDOM"
  "$testwin" "$@" >"$out" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.02; done
  echo "$! $(cat "$out")"
}

# Waits (at most 10 s) until the shell condition $1 holds: for the harness to report what it counted.
until_true() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; return 1; }
injected_since() { echo $(($(field "$(counters)" injectedInputs) - $(field "$1" injectedInputs))); }
events_since() { echo $(($(field "$(counters)" windowEvents) - $1)); }

until_true '[ "$(field "$(counters)" rawInputRegistered)" = true ]'
before=$(counters)
check "raw input registered" "$(field "$before" rawInputRegistered)" true
refused=$(ask '{"desktop":{"keys":1}}')
check "a faked key is refused" "${refused:0:27}" '{"error":"keys: the desktop'

xdotool key a a a
until_true '[ "$(injected_since "$before")" -ge 3 ]'
after=$(counters)
check "three XTest keys are injected" $(($(field "$after" injectedInputs) - $(field "$before" injectedInputs))) 3
check "and not typing" "$(field "$after" physicalKeystrokes)" "$(field "$before" physicalKeystrokes)"

xdotool mousemove 5 5 click 1
until_true '[ "$(field "$(counters)" lastLeftPressInjected)" = true ] && [ "$(injected_since "$after")" -ge 1 ]'
clicked=$(counters)
check "an XTest click is marked injected" "$(field "$clicked" lastLeftPressInjected)" true
check "and counted as injected" $(($(field "$clicked" injectedInputs) - $(field "$after" injectedInputs))) 1
check "and is no physical action" "$(field "$clicked" physicalActions)" "$(field "$before" physicalActions)"

read -r editor_pid editor < <(window 400 300)
xdotool windowactivate --sync "$editor"
snapshot=$(ask '{"desktop":{"capture_foreground":true}}')
check "the window in front is captured" "$(field "$snapshot" processName)" '"x11_test_window"'
check "with its process" "$(field "$snapshot" pid)" "$editor_pid"
check "and its id" "$(field "$snapshot" windowId)" "$editor"

events=$(field "$(counters)" windowEvents)
xdotool windowmove --sync "$editor" 40 60
# The watcher takes the server's events in order: once an activation after the move is counted,
# the move has been seen too.
read -r _ other < <(window 200 200)
xdotool windowactivate --sync "$other"
until_true '[ "$(events_since "$events")" -ge 1 ]'
check "moving an untracked window is no window event (the activation after it is one)" "$(events_since "$events")" 1

# The snapshot's size test is on the frame: the client is made narrower by the frame's sides.
extents=$(xprop -id "$editor" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r left right _ <<<"$extents"
read -r _ narrow < <(window $((159 - left - right)) 400)
xdotool windowactivate --sync "$narrow"
check "a frame 159 pixels wide gives no snapshot" "$(ask '{"desktop":{"capture_foreground":true}}')" \
  '{"desktop":"capture_foreground","snapshot":null,"ownInFront":false}'
read -r _ wide < <(window $((160 - left - right)) 400)
xdotool windowactivate --sync "$wide"
snapshot=$(ask '{"desktop":{"capture_foreground":true}}')
check "one 160 pixels wide gives one" $(($(field "$snapshot" right | cut -d. -f1) - $(field "$snapshot" left | cut -d. -f1))) 160

events=$(field "$(counters)" windowEvents)
xdotool windowactivate --sync "$editor"
until_true '[ "$(events_since "$events")" -ge 1 ]'
check "activating another window is a window event" $(($(field "$(counters)" windowEvents) - events)) 1

read -r _ dock < <(window 1280 30 dock)
xdotool windowactivate --sync "$dock"
check "a dock in front gives no snapshot" "$(ask '{"desktop":{"capture_foreground":true}}')" \
  '{"desktop":"capture_foreground","snapshot":null,"ownInFront":false}'

fullscreen() { field "$(ask '{"desktop":{"foreground_fullscreen":true}}')" fullscreen; }
xdotool windowactivate --sync "$editor"
check "a framed window in front is not full screen" "$(fullscreen)" false
read -r _ video < <(window 320 200 normal fullscreen)
xdotool windowactivate --sync "$video"
for _ in $(seq 100); do [ "$(fullscreen)" = true ] && break; sleep 0.05; done
check "a full-screen window in front is full screen" "$(fullscreen)" true
check "and is still captured" "$(field "$(ask '{"desktop":{"capture_foreground":true}}')" windowId)" "$video"

echo '{"quit":true}' >&"${H[1]}"
if [ -s "$work/harness.err" ]; then echo "harness stderr:"; cat "$work/harness.err"; fi
[ "$failures" -eq 0 ]
