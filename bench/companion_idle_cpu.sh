#!/usr/bin/env bash
# The program at rest on a virtual desktop (Xvfb, a D-Bus session, a fresh data folder), started as
# the login starts it (--autostart: the pet shown, the panel hidden) and given no input: the CPU
# of our process from 15 s to 75 s after exec, the companion loop's thread on its own and every
# thread by name, with the processes it started (the web processes) beside it; then a termination
# request, which must end it within 10 s.
# Every figure carries the load average beside it: the machine may be shared.
#   bench/companion_idle_cpu.sh [program]
set -euo pipefail
program=${1:-build/pemo-desk-buddy}
if [ ! -x "$program" ]; then
  echo "companion_idle_cpu: $program is not built; skipped" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  program=$1; work=$2
  source "$3"
  load() { echo "load average $(cut -d" " -f1-3 /proc/loadavg)"; }
  # "name ticks" for each thread of the process (utime + stime, the 14th and 15th fields).
  thread_ticks() {
    local stat
    for stat in /proc/"$1"/task/*/stat; do
      sed -E "s/^[0-9]+ \((.*)\) /\1\t/" "$stat" 2>/dev/null | awk -F"\t" "{ split(\$2, f, \" \"); print \$1 \"\t\" f[12] + f[13] }" || true
    done
  }
  children_ticks() {
    local kids
    kids=$(pgrep -P "$1" || true)
    if [ -n "$kids" ]; then tree_cpu_ticks $kids; else echo 0; fi
  }
  hz=$(getconf CLK_TCK)
  export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache NO_AT_BRIDGE=1
  "$program" --autostart >/dev/null 2>"$work/stderr" &
  pid=$!
  sleep 15
  thread_ticks "$pid" | sort >"$work/threads.from"
  own_from=$(sed "s/.*) //" "/proc/$pid/stat" | awk "{ print \$12 + \$13 }")
  kids_from=$(children_ticks "$pid")
  sleep 60
  thread_ticks "$pid" | sort >"$work/threads.to"
  own_to=$(sed "s/.*) //" "/proc/$pid/stat" | awk "{ print \$12 + \$13 }")
  kids_to=$(children_ticks "$pid")
  percent() { awk -v t="$1" -v hz="$hz" "BEGIN { printf \"%.2f\", t / hz / 60 * 100 }"; }
  echo "companion_idle_cpu: our process $(percent $(( own_to - own_from )))% of a core from 15 s to 75 s ($(load))"
  echo "companion_idle_cpu: the processes it started $(percent $(( kids_to - kids_from )))% of a core ($(load))"
  # The companion loop has a thread of its own (the one interval of the program): its cost at rest
  # is the 8 ms tick that finds nothing to do.
  loop_ticks=$(awk -F"\t" "NR == FNR { if (\$1 == \"pemo-interval\") from += \$2; next } \$1 == \"pemo-interval\" { to += \$2 } END { print to - from }" "$work/threads.from" "$work/threads.to")
  echo "companion_idle_cpu: the companion loop thread (pemo-interval) $(percent "$loop_ticks")% of a core ($(load))"
  # Threads by name: the ticks each name gained (a thread that ended counts as none).
  awk -F"\t" -v hz="$hz" "
    NR == FNR { from[\$1] += \$2; next }
    { to[\$1] += \$2 }
    END { for (n in to) { d = to[n] - from[n]; if (d > 0) printf \"  %-20s %.2f%%\n\", n, d / hz / 60 * 100 } }
  " "$work/threads.from" "$work/threads.to" | sort -k2 -t% -rn
  kill -TERM "$pid"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "companion_idle_cpu: still running 10 s after the termination request" >&2
    kill -KILL "$pid"
    exit 1
  fi
  wait "$pid" && status=0 || status=$?
  echo "companion_idle_cpu: quit on request, exit status $status"
' companion_idle_cpu "$program" "$work" "$(dirname "$0")/process_tree.sh"
