#!/usr/bin/env bash
# The real program under openbox beside a GTK form that holds the focus, used with XTest's mouse
# and keyboard and watched from outside: through the X server, its data folder and the two
# programs' standard error. Run by run_desktop.sh:
#   program_desktop.sh --out <folder> --compositor-pid <pid> <check> <program> <form app>
# Both checks first wait until her probe asks the form's entry.
# quick_menu: Shift+ and Super+right-clicks (the page asks for the menu) and a long right press
#   (the companion loop does) on her body open her quick menu at the pointer each time; its
#   persona, tempo, mute and settings choices, made with the keys (the form keeps the focus, so
#   only the menu's grab brings them to it), act.
# quiet_probe: 15 s more of her watching the entry: the form says nothing on its standard error.
# Both: the program writes no GTK warning or critical.
set -uo pipefail
out=$2; check=$5; program=$6; form_app=$7
data=$XDG_DATA_HOME/com.pemo.deskbuddy
failures=0
pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
}
trap stop_all EXIT

pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1${2:+: $2}"
  failures=$((failures + 1))
}
# Waits until the command succeeds, at most $1 seconds.
within() {
  local until=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$until" ] && return 1
    sleep 0.05
  done
}
expect_within() {
  local name=$1
  shift
  if within "$@"; then pass "$name"; else fail "$name"; fi
}

# The menu windows on screen, one "x y width height" a line.
shown_menus() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _MENU || continue
    xwininfo -id "$w" | awk '/Map State: IsViewable/ { shown = 1 } /Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { if (shown) print x, y, w, h }'
  done
}
# Whether `a` lies within 2 px of `b` or of `b + size`: a menu at the pointer has a corner there
# (left and up of it where there is no room right or below).
at_edge() { local a=$1 b=$2 size=$3; [ $((a - b)) -ge -2 ] && [ $((a - b)) -le 2 ] || { [ $((a + size - b)) -ge -2 ] && [ $((a + size - b)) -le 2 ]; }; }
menu_shown() { [ -n "$(shown_menus)" ]; }
no_menu_shown() { [ -z "$(shown_menus)" ]; }
# The program's shown window of the given size, as "id x y".
shown_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    xwininfo -id "$w" | awk -v w="$w" -v size="$1" '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } /Width:/ { width = $NF } /Height:/ { height = $NF }
      END { if (width "x" height == size) print w, x, y }'
  done
}
# Her window, shown and no longer cut to nothing (it is until her page shows its first frame, and
# lets the pointer through meanwhile: a right-click there would open the window manager's menu).
pet_drawn() {
  local pet
  read -r pet _ <<<"$(shown_window 180x220)"
  [ -n "$pet" ] && ! xwininfo -shape -id "$pet" | grep -q "shape extents: *0x0"
}
file_holds() { grep -q "$2" "$1"; }
panel_shown() { [ "$(xdotool search --onlyvisible --pid "$program_pid" | wc -l)" -ge 2 ]; }

openbox --sm-disable >"$out/openbox.log" 2>&1 &
pids+=($!)
within 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
  echo "FAIL openbox never managed the screen"
  exit 1
}
# The accessibility bridge is on, as on a desktop: the form and the program both speak AT-SPI.
unset NO_AT_BRIDGE
# The desktop's accessibility switch (the session's accessibility service's IsEnabled).
accessibility_is() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Get org.a11y.Status IsEnabled | grep -q "<$1>"
}
# A fresh user's desktop has never had it on: applications started now would not expose their
# elements (a browser builds its tree only when started with it on).
expect_within "the fresh user's desktop starts with its accessibility off" 10 accessibility_is false
# --autostart: no first-run panel takes the focus from the form.
"$program" --autostart >"$out/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
expect_within "her window is shown with her in it" 30 pet_drawn
# With auto-perch on (a new user's default), she switches it on at her start, before any other
# application has come to the front, so that those started after her can be perched on.
expect_within "she switches the desktop's accessibility on at her start" 10 accessibility_is true
# The form comes after her, to the front, with its entry focused; it counts how often an
# assistive tool (she is the only one) asks that entry for its caret.
asks=$out/caret_asks.txt
"$form_app" entry "$out/entry.txt" "$asks" >"$out/form.log" 2>&1 &
pids+=($!)
expect_within "the form shows its entry" 30 test -s "$out/entry.txt"
asked() { [ "$(cat "$asks" 2>/dev/null || echo 0)" -gt "${1:-0}" ]; }
expect_within "her probe asks the form's focused entry" 30 asked

case $check in
quiet_probe)
  before=$(cat "$asks")
  sleep 15
  if asked "$before"; then pass "her probe keeps asking the entry"; else fail "her probe keeps asking the entry"; fi
  if grep -q . "$out/form.log"; then
    fail "the form's standard error stays empty over 15 s of her watching it" "$(wc -l <"$out/form.log") lines, such as: $(grep -m1 . "$out/form.log")"
  else
    pass "the form's standard error stays empty over 15 s of her watching it"
  fi
  ;;
quick_menu)
  # One round: `how` (shift or super: a right-click with that key held; long: a long right press)
  # on her body opens the menu at the pointer; `keys` choose an entry; the menu closes; `acted` (a
  # command) then holds within 5 s.
  round() {
    local name=$1 how=$2 keys=$3
    shift 3
    local pet_x pet_y
    read -r _ pet_x pet_y <<<"$(shown_window 180x220)"
    local body_x=$((pet_x + 92)) body_y=$((pet_y + 95))
    xdotool mousemove "$body_x" "$body_y"
    sleep 0.3
    local gesture="a long right press"
    if [ "$how" = long ]; then
      # Held past the long press (340 ms) and let go as a person does once the menu appears.
      xdotool mousedown 3 sleep 0.75 mouseup 3
    else
      gesture="$how+right-click"
      xdotool keydown "$how" click 3 keyup "$how"
    fi
    if ! within 5 menu_shown; then
      fail "$gesture on her body opens her quick menu" "no menu shown"
      return
    fi
    local x y width height
    read -r x y width height <<<"$(shown_menus | head -1)"
    if at_edge "$x" "$body_x" "$width" && at_edge "$y" "$body_y" "$height"; then
      pass "$gesture on her body opens her quick menu at the pointer"
    else
      fail "$gesture on her body opens her quick menu at the pointer" "${width}x$height at ($x, $y), pointer at ($body_x, $body_y)"
    fi
    xdotool key --delay 150 $keys
    expect_within "the menu closes once $name is chosen" 5 no_menu_shown
    expect_within "choosing $name acts" 5 "$@"
  }
  # Her window lets a click through where she is not drawn, and everywhere in the first moments
  # after her start: the first menu is waited for (each try closed with Escape, which also closes
  # the window manager's menu that a click through opens). Each click is on her face, solid in
  # every pose.
  first_menu() {
    local _ pet_x pet_y
    read -r _ pet_x pet_y <<<"$(shown_window 180x220)"
    xdotool mousemove $((pet_x + 92)) $((pet_y + 95)) sleep 0.3 keydown shift click 3 keyup shift
    within 3 menu_shown
    local shown=$?
    xdotool key Escape
    within 3 no_menu_shown
    return $shown
  }
  expect_within "her quick menu opens once she has started" 40 first_menu
  companion=$data/companion.custom.json
  round "the second persona" shift "Down Right Down Return" file_holds "$companion" '"activePresetId": *"sharp_reviewer"'
  round "the lively tempo" super "Down Down Right Down Down Return" file_holds "$companion" '"tempoMode": *"lively"'
  round "the one-hour mute" shift "Down Down Right Down Down Down Return" file_holds "$companion" '"muteUntilMs": *[0-9]'
  round "the first persona" long "Down Right Return" file_holds "$companion" '"activePresetId": *"fox_gentle"'
  round "the companion settings" super "Down Down Down Return" panel_shown
  ;;
*)
  echo "FAIL no check named $check"
  exit 2
  ;;
esac

if grep -E "Gtk-WARNING|Gtk-CRITICAL|CRITICAL" "$out/program.log"; then
  fail "the program writes no GTK warning or critical"
else
  pass "the program writes no GTK warning or critical"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
