#!/usr/bin/env bash
# The whole program on a virtual desktop (Xvfb, a D-Bus session, a fresh data folder each start),
# side by side in one run:
#   - exec to the pet window mapped (cut to nothing until its page's first frame) and to the
#     pet's first pixels on the screen, median of 5 starts, with a compositing manager (xcompmgr);
#   - the proportional memory (PSS) of the program and every process it started, 10 s and 60 s
#     after exec, and the CPU all of them use from 10 s to 70 s after exec, with the compositing
#     manager and again without one (the pet window is then cut to its page's pixels), there
#     once more with a still pet (GTK's animations off: the page's reduced motion).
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
  load() { echo "load average $(cut -d" " -f1-3 /proc/loadavg)"; }
  fresh_folders() {
    local home
    home=$(mktemp -d -p "$work")
    export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache NO_AT_BRIDGE=1
  }
  median() { sort -n | awk "{ v[NR] = \$1 } END { print NR ? v[int((NR + 1) / 2)] : \"none\" }"; }

  compositor=0
  start_compositor() { xcompmgr -n >/dev/null 2>&1 & compositor=$!; sleep 0.5; }
  stop_compositor() { kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; sleep 0.5; }

  startup() {
    local run line mapped=() pixels=()
    for run in 1 2 3 4 5; do
      fresh_folders
      line=$("$probe" "汀禾" "$program" 2>/dev/null || true)
      echo "  start $run: $line"
      read -r _ m _ p <<<"$line"
      [[ $m =~ ^[0-9]+$ ]] && mapped+=("$m")
      [[ $p =~ ^[0-9]+$ ]] && pixels+=("$p")
    done
    echo "host_desktop: exec to the pet window mapped $(printf "%s\n" "${mapped[@]}" | median) ms," \
         "to its first pixels $(printf "%s\n" "${pixels[@]}" | median) ms (median of 5, with a compositing manager; $(load))"
  }

  idle() {
    local name=$1 still=${2:-} pid start ticks_from ticks_to hz
    hz=$(getconf CLK_TCK)
    fresh_folders
    if [ -n "$still" ]; then
      mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
      printf "[Settings]\ngtk-enable-animations=0\n" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    fi
    "$program" >/dev/null 2>&1 &
    pid=$!
    start=$(date +%s)
    sleep 10
    echo "host_desktop: $name: PSS 10 s after exec $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB ($(load))"
    ticks_from=$(tree_cpu_ticks "$pid")
    sleep $(( 60 - ($(date +%s) - start) ))
    echo "host_desktop: $name: PSS 60 s after exec $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB ($(load))"
    sleep $(( 70 - ($(date +%s) - start) ))
    ticks_to=$(tree_cpu_ticks "$pid")
    echo "host_desktop: $name: idle CPU from 10 s to 70 s after exec" \
         "$(awk -v t=$(( ticks_to - ticks_from )) -v hz="$hz" "BEGIN { printf \"%.2f\", t / hz / 60 * 100 }")% of a core ($(load))"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }

  start_compositor
  startup
  idle "with a compositing manager"
  stop_compositor
  idle "without a compositing manager"
  idle "without a compositing manager, a still pet" still
' host-desktop "$program" "$probe" "$work" "$(dirname "$0")/process_tree.sh"
