#!/usr/bin/env bash
# The whole program on a virtual desktop (Xvfb, a D-Bus session, a fresh data folder each start),
# side by side in one run with the reference pet (bench/host/reference_pet: what WebKit itself
# costs for a pet, a bare page drawing a 24-frame strip on a canvas at the pet's quiet pace, or
# once for reduced motion) and with oneko (a small X11 cat) running on the same display all along:
#   - exec to the pet window mapped (cut to nothing until its page's first frame) and to the
#     pet's first pixels on the screen (screen grabs, not window grabs: a window's own pixels may
#     be there before they reach the screen), median of 5 starts, with a compositing manager
#     (xcompmgr): first starts (fresh folders each time), then everyday starts at login (one set of
#     folders, already used once: caches such as Mesa's compiled shaders are warm, as on a user's
#     desktop), then the reference's starts; in each everyday start, 5 s after the pet's first
#     pixels, Alt+S to the panel's first pixels (its first show of that run);
#   - the proportional memory (PSS) of the program and every process it started, 10 s and 60 s
#     after exec, with each process's private part (USS) and anonymous part (Pss_Anon: heaps, not
#     libraries), and the CPU all of them use from 10 s to 70 s after exec, by process and by
#     thread, and how often the window's pixels change on the screen (over 20 s of that minute):
#     with the compositing manager the program animated, the reference animated, the program after
#     the panel was opened (Alt+S 8 s after exec) and closed again (Alt+S 3 s later; its figures
#     taken 5 s later), then a still program and a still reference (GTK's animations off: the
#     page's reduced motion); without one the program animated and still (the pet window is then
#     cut to its page's pixels). These starts are the everyday one at login ("--autostart"): a
#     first start opens the onboarding panel, which is not idle. oneko's CPU and PSS over the same
#     minute follow each figure.
# At the end every figure of the program with the compositing manager beside the reference's, as a
# ratio (after the panel beside the reference animated). Every figure carries the load average
# beside it: the machine may be shared, and the two sides of a ratio are measured in the same run.
#   bench/host_desktop.sh [build folder]
set -euo pipefail
build=${1:-build}
program=$build/pemo-desk-buddy
tools=$build/bench/host
for needed in "$program" "$tools/first_pixel_probe" "$tools/reference_pet" "$tools/window_updates"; do
  if [ ! -x "$needed" ]; then
    echo "host_desktop: $needed is not built (cmake --build $build --target benchmarks); skipped" >&2
    exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  program=$1; tools=$2; work=$3
  source "$4"
  probe=$tools/first_pixel_probe
  reference=$tools/reference_pet
  pet_title="汀禾"
  reference_title="reference pet"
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
  # "process/thread tid ticks" for every thread of the tree.
  per_thread_ticks() {
    local p t
    for p in $(tree_pids "$1"); do
      for t in /proc/$p/task/*; do
        [ -r "$t/stat" ] || continue
        echo "$(tr -d "\0 " <"/proc/$p/comm")/$(tr -d "\0" <"$t/comm" | tr " " "_") ${t##*/} $(sed "s/.*) //" "$t/stat" 2>/dev/null | awk "{ print \$12 + \$13 }")"
      done
    done
    return 0
  }
  # Each name'"'"'s share of a core over $3 seconds between two lists (the earlier one in $1), the
  # largest first; at most $4 of them.
  shares() {
    awk -v hz="$2" -v secs="$3" "NR == FNR { from[\$2] = \$3; next } (\$2 in from) && \$3 > from[\$2] {
      d[\$1] += \$3 - from[\$2] } END { for (k in d) printf \"%.2f %s\n\", d[k] / hz / secs * 100, k }" "$1" - |
      sort -rn | head -n "${4:-99}" | awk "{ printf \"%s%s %s%%\", sep, \$2, \$1; sep = \", \" }"
  }
  per_program_memory() {
    local p sep=""
    for p in $(tree_pids "$1"); do
      local pss uss anon
      pss=$(awk "\$1 == \"Pss:\" { print int(\$2 / 1024) }" "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      uss=$(awk "\$1 ~ /^Private_(Clean|Dirty):/ { t += \$2 } END { print int(t / 1024) }" "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      anon=$(awk "\$1 == \"Pss_Anon:\" { print int(\$2 / 1024) }" "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      [ "${pss:-0}" -ge 2 ] || continue
      printf "%s%s PSS %s USS %s anonymous %s" "$sep" "$(tr -d "\0 " <"/proc/$p/comm")" "$pss" "$uss" "$anon"
      sep=", "
    done
  }
  # Sleeps until $2 s after the start time $1 (at once when that has passed: a loaded machine may be late).
  sleep_until() {
    local left=$(( $1 + $2 - $(date +%s) ))
    [ "$left" -le 0 ] || sleep "$left"
  }
  median() { sort -n | awk "{ v[NR] = \$1 } END { print NR ? v[int((NR + 1) / 2)] : \"none\" }"; }
  # figure <key> <value>: kept for the ratios at the end.
  figure() { echo "$2" >"$work/figure.$1"; }
  ratio() {
    local a b
    a=$(cat "$work/figure.$2" 2>/dev/null || echo none)
    b=$(cat "$work/figure.$3" 2>/dev/null || echo none)
    echo "host_desktop: $1: the program $a$4, the reference $b$4, ratio" \
         "$(awk -v a="$a" -v b="$b" "BEGIN { if (b + 0 > 0 && a != \"none\") printf \"%.2f\", a / b; else print \"none\" }")"
  }

  compositor=0
  start_compositor() { xcompmgr -n >/dev/null 2>&1 & compositor=$!; sleep 0.5; }
  stop_compositor() { kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; sleep 0.5; }

  # startup first|everyday|reference
  startup() {
    local kind=$1 run line mapped=() pixels=() panel=() command=("$program") timing=() title=$pet_title
    if [ "$kind" = everyday ]; then
      fresh_folders
      command+=(--autostart)
      timing=(--alt-s "汀禾 · 提示词优化")
      "$probe" "$title" "${command[@]}" >/dev/null 2>&1 || true
    elif [ "$kind" = reference ]; then
      command=("$reference" "$reference_title")
      title=$reference_title
    fi
    for run in 1 2 3 4 5; do
      [ "$kind" = everyday ] || fresh_folders
      line=$("$probe" "${timing[@]}" "$title" "${command[@]}" 2>/dev/null || true)
      echo "  $kind start $run: $line"
      read -r _ m _ p _ a <<<"$line"
      [[ $m =~ ^[0-9]+$ ]] && mapped+=("$m")
      [[ $p =~ ^[0-9]+$ ]] && pixels+=("$p")
      [[ ${a:-} =~ ^[0-9]+$ ]] && panel+=("$a")
    done
    local first
    first=$(printf "%s\n" "${pixels[@]}" | median)
    figure "first_pixels_$kind" "$first"
    echo "host_desktop: $kind starts: exec to the window mapped $(printf "%s\n" "${mapped[@]}" | median) ms," \
         "to its first pixels $first ms (median of 5, with a compositing manager; $(load))"
    if [ "$kind" = everyday ]; then
      echo "host_desktop: everyday starts: Alt+S to the panel'"'"'s first pixels (its first show)" \
           "$(printf "%s\n" "${panel[@]}" | median) ms (median of 5; $(load))"
    fi
  }

  oneko_figures() {
    [ "$oneko_pid" -gt 0 ] || { echo "oneko not installed"; return; }
    local pss
    pss=$(awk "\$1 == \"Pss:\" { printf \"%.1f\", \$2 / 1024 }" "/proc/$oneko_pid/smaps_rollup" 2>/dev/null || echo "?")
    echo "oneko $(awk -v t=$(( $(process_cpu_ticks "$oneko_pid") - $1 )) -v hz="$2" -v s="$3" "BEGIN { printf \"%.2f\", t / hz / s * 100 }")% of a core, PSS $pss MiB"
  }

  # idle <key> <name> program|reference [still|panel]: a still pet (reduced motion), or the panel
  # opened and closed first (its figures then taken 5 s later than the others: from 15 s to 75 s
  # after exec).
  idle() {
    local key=$1 name=$2 who=$3 mode=${4:-} pid start ticks_from ticks_to hz oneko_from from=10 cpu title updates
    local measured_from secs
    hz=$(getconf CLK_TCK)
    fresh_folders
    if [ "$mode" = still ]; then
      mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
      printf "[Settings]\ngtk-enable-animations=0\n" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    fi
    if [ "$who" = reference ]; then
      title=$reference_title
      "$reference" "$title" >/dev/null 2>&1 &
    else
      title=$pet_title
      "$program" --autostart >/dev/null 2>&1 &
    fi
    pid=$!
    start=$(date +%s)
    if [ "$mode" = panel ]; then
      from=15
      sleep 8
      xdotool key alt+s
      sleep 3
      xdotool key alt+s
    fi
    sleep_until "$start" "$from"
    echo "host_desktop: $name: PSS $from s after exec $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB ($(load))"
    ticks_from=$(tree_cpu_ticks "$pid")
    measured_from=$(date +%s.%N)
    oneko_from=$( [ "$oneko_pid" -gt 0 ] && process_cpu_ticks "$oneko_pid" || echo 0)
    per_program_ticks "$pid" >"$work/ticks_from"
    per_thread_ticks "$pid" >"$work/thread_ticks_from"
    sleep 5
    updates=$("$tools/window_updates" "$title" 20 || true)
    sleep_until "$start" $(( from + 50 ))
    local anon
    anon=$(( $(tree_kib smaps_rollup Pss_Anon "$pid") / 1024 ))
    echo "host_desktop: $name: PSS $(( from + 50 )) s after exec $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB," \
         "anonymous $anon MiB [$(per_program_memory "$pid")] ($(load))"
    sleep_until "$start" $(( from + 60 ))
    ticks_to=$(tree_cpu_ticks "$pid")
    secs=$(awk -v a="$measured_from" -v b="$(date +%s.%N)" "BEGIN { printf \"%.1f\", b - a }")
    cpu=$(awk -v t=$(( ticks_to - ticks_from )) -v hz="$hz" -v s="$secs" "BEGIN { printf \"%.2f\", t / hz / s * 100 }")
    echo "host_desktop: $name: idle CPU over $secs s from $from s after exec $cpu% of a core" \
         "[$(per_program_ticks "$pid" | shares "$work/ticks_from" "$hz" "$secs")];" \
         "beside it $(oneko_figures "$oneko_from" "$hz" "$secs") ($(load))"
    echo "host_desktop: $name: by thread [$(per_thread_ticks "$pid" | shares "$work/thread_ticks_from" "$hz" "$secs" 10)]"
    echo "host_desktop: $name: the window on the screen: $updates"
    figure "cpu_$key" "$cpu"
    figure "anon_$key" "$anon"
    figure "updates_$key" "$(awk "{ print \$NF + 0 }" <<<"$updates")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }

  start_compositor
  startup first
  startup everyday
  startup reference
  idle animated "with a compositing manager" program
  idle reference_animated "the reference, with a compositing manager" reference
  idle panel "with a compositing manager, after the panel was opened and closed" program panel
  idle still "with a compositing manager, a still pet" program still
  idle reference_still "the reference, with a compositing manager, still" reference still
  stop_compositor
  idle uncomposited "without a compositing manager" program
  idle uncomposited_still "without a compositing manager, a still pet" program still
  if [ "$oneko_pid" -gt 0 ]; then kill "$oneko_pid" 2>/dev/null || true; wait "$oneko_pid" 2>/dev/null || true; fi
  ratio "at rest, animated (CPU)" cpu_animated cpu_reference_animated "% of a core"
  ratio "at rest, still (CPU)" cpu_still cpu_reference_still "% of a core"
  ratio "after the panel (CPU, beside the reference animated)" cpu_panel cpu_reference_animated "% of a core"
  ratio "anonymous memory, animated" anon_animated anon_reference_animated " MiB"
  ratio "window updates, animated" updates_animated updates_reference_animated "/s"
  ratio "window updates, still" updates_still updates_reference_still "/s"
  ratio "exec to first pixels on the screen (everyday starts)" first_pixels_everyday first_pixels_reference " ms"
' host-desktop "$program" "$tools" "$work" "$(dirname "$0")/process_tree.sh"
