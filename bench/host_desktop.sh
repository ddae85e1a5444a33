#!/usr/bin/env bash
# The whole program on a virtual desktop (Xvfb, a D-Bus session, a fresh data folder each start),
# side by side in one run, with oneko (a small X11 cat, the reference of a desktop toy) running on
# the same display all along:
#   - exec to the pet window mapped (cut to nothing until its page's first frame) and to the
#     pet's first pixels on the screen, median of 5 starts, with a compositing manager (xcompmgr):
#     first starts (fresh folders each time), then everyday starts at login (one set of folders,
#     already used once: caches such as Mesa's compiled shaders are warm, as on a user's desktop);
#     in each everyday start, 5 s after the pet's first pixels, Alt+S to the panel's first pixels
#     (its first show of that run);
#   - the proportional memory (PSS) of the program and every process it started, 10 s and 60 s
#     after exec, and the CPU all of them use from 10 s to 70 s after exec (5 s later for the
#     start with the panel), with the compositing manager and again without one (the pet window
#     is then cut to its page's pixels), there once more with a still pet (GTK's animations off: the page's reduced motion), and with the
#     compositing manager after the panel was opened (Alt+S 8 s after exec) and closed again
#     (Alt+S 3 s later). These starts are the everyday one at login ("--autostart"): a first
#     start opens the onboarding panel, which is not idle. Each figure is followed by its share
#     per program (the web process, the network process, ours: pemo-desk-buddy is the program's
#     own process), the memory by each one's private part (USS), which other programs sharing the
#     same libraries do not move, and oneko's CPU and PSS over the same minute.
# Every figure carries the load average beside it: the machine may be shared.
#   bench/host_desktop.sh [build folder]
set -euo pipefail
build=${1:-build}
program=$build/pemo-desk-buddy
probe=$build/bench/host/first_pixel_probe
for needed in "$program" "$probe"; do
  if [ ! -x "$needed" ]; then
    echo "host_desktop: $needed is not built; skipped" >&2
    exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  program=$1; probe=$2; work=$3
  source "$4"
  oneko_pid=0
  if command -v oneko >/dev/null || [ -x /usr/games/oneko ]; then
    PATH=$PATH:/usr/games oneko >/dev/null 2>&1 &
    oneko_pid=$!
  fi
  load() { echo "load average $(cut -d" " -f1-3 /proc/loadavg)"; }
  fresh_folders() {
    local home
    home=$(mktemp -d -p "$work")
    export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache NO_AT_BRIDGE=1
  }
  # "name pid ticks" for every process of the tree that still runs.
  per_program_ticks() {
    local p
    for p in $(tree_pids "$1"); do
      [ -r "/proc/$p/stat" ] && echo "$(tr -d "\0 " <"/proc/$p/comm") $p $(process_cpu_ticks "$p")"
    done
    return 0
  }
  # Each program'"'"'s share of a core between two per_program_ticks lists (the earlier one in $1).
  shares() {
    awk -v hz="$2" "NR == FNR { from[\$2] = \$3; next } (\$2 in from) && \$3 > from[\$2] {
      printf \"%s%s %.2f%%\", sep, \$1, (\$3 - from[\$2]) / hz / 60 * 100; sep = \", \" }" "$1" -
  }
  per_program_memory() {
    local p sep=""
    for p in $(tree_pids "$1"); do
      local pss uss
      pss=$(awk "\$1 == \"Pss:\" { print int(\$2 / 1024) }" "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      uss=$(awk "\$1 ~ /^Private_(Clean|Dirty):/ { t += \$2 } END { print int(t / 1024) }" "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      [ "${pss:-0}" -ge 2 ] || continue
      printf "%s%s PSS %s USS %s" "$sep" "$(tr -d "\0 " <"/proc/$p/comm")" "$pss" "$uss"
      sep=", "
    done
  }
  median() { sort -n | awk "{ v[NR] = \$1 } END { print NR ? v[int((NR + 1) / 2)] : \"none\" }"; }

  compositor=0
  start_compositor() { xcompmgr -n >/dev/null 2>&1 & compositor=$!; sleep 0.5; }
  stop_compositor() { kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; sleep 0.5; }

  startup() {
    local kind=$1 run line mapped=() pixels=() panel=() args=() timing=()
    if [ "$kind" = everyday ]; then
      fresh_folders
      args=(--autostart)
      timing=(--alt-s "汀禾 · 提示词优化")
      "$probe" "汀禾" "$program" "${args[@]}" >/dev/null 2>&1 || true
    fi
    for run in 1 2 3 4 5; do
      [ "$kind" = first ] && fresh_folders
      line=$("$probe" "${timing[@]}" "汀禾" "$program" "${args[@]}" 2>/dev/null || true)
      echo "  $kind start $run: $line"
      read -r _ m _ p _ a <<<"$line"
      [[ $m =~ ^[0-9]+$ ]] && mapped+=("$m")
      [[ $p =~ ^[0-9]+$ ]] && pixels+=("$p")
      [[ ${a:-} =~ ^[0-9]+$ ]] && panel+=("$a")
    done
    echo "host_desktop: $kind starts: exec to the pet window mapped $(printf "%s\n" "${mapped[@]}" | median) ms," \
         "to its first pixels $(printf "%s\n" "${pixels[@]}" | median) ms (median of 5, with a compositing manager; $(load))"
    if [ "$kind" = everyday ]; then
      echo "host_desktop: everyday starts: Alt+S to the panel'"'"'s first pixels (its first show)" \
           "$(printf "%s\n" "${panel[@]}" | median) ms (median of 5; $(load))"
    fi
  }

  oneko_figures() {
    [ "$oneko_pid" -gt 0 ] || { echo "oneko not installed"; return; }
    local pss
    pss=$(awk "\$1 == \"Pss:\" { printf \"%.1f\", \$2 / 1024 }" "/proc/$oneko_pid/smaps_rollup" 2>/dev/null || echo "?")
    echo "oneko $(awk -v t=$(( $(process_cpu_ticks "$oneko_pid") - $1 )) -v hz="$2" "BEGIN { printf \"%.2f\", t / hz / 60 * 100 }")% of a core, PSS $pss MiB"
  }

  # idle <name> [still|panel]: a still pet (reduced motion), or the panel opened and closed first
  # (its figures then taken 5 s later than the others: from 15 s to 75 s after exec).
  idle() {
    local name=$1 mode=${2:-} pid start ticks_from ticks_to hz oneko_from from=10
    hz=$(getconf CLK_TCK)
    fresh_folders
    if [ "$mode" = still ]; then
      mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
      printf "[Settings]\ngtk-enable-animations=0\n" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    fi
    "$program" --autostart >/dev/null 2>&1 &
    pid=$!
    start=$(date +%s)
    if [ "$mode" = panel ]; then
      from=15
      sleep 8
      xdotool key alt+s
      sleep 3
      xdotool key alt+s
    fi
    sleep $(( from - ($(date +%s) - start) ))
    echo "host_desktop: $name: PSS $from s after exec $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB ($(load))"
    ticks_from=$(tree_cpu_ticks "$pid")
    oneko_from=$( [ "$oneko_pid" -gt 0 ] && process_cpu_ticks "$oneko_pid" || echo 0)
    per_program_ticks "$pid" >"$work/ticks_from"
    sleep $(( from + 50 - ($(date +%s) - start) ))
    echo "host_desktop: $name: PSS $(( from + 50 )) s after exec $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB" \
         "[$(per_program_memory "$pid")] ($(load))"
    sleep $(( from + 60 - ($(date +%s) - start) ))
    ticks_to=$(tree_cpu_ticks "$pid")
    echo "host_desktop: $name: idle CPU from $from s to $(( from + 60 )) s after exec" \
         "$(awk -v t=$(( ticks_to - ticks_from )) -v hz="$hz" "BEGIN { printf \"%.2f\", t / hz / 60 * 100 }")% of a core" \
         "[$(per_program_ticks "$pid" | shares "$work/ticks_from" "$hz")]; beside it $(oneko_figures "$oneko_from" "$hz") ($(load))"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }

  start_compositor
  startup first
  startup everyday
  idle "with a compositing manager"
  idle "with a compositing manager, after the panel was opened and closed" panel
  stop_compositor
  idle "without a compositing manager"
  idle "without a compositing manager, a still pet" still
  if [ "$oneko_pid" -gt 0 ]; then kill "$oneko_pid" 2>/dev/null || true; wait "$oneko_pid" 2>/dev/null || true; fi
' host-desktop "$program" "$probe" "$work" "$(dirname "$0")/process_tree.sh"
