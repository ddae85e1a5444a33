#!/usr/bin/env bash
# Start-up figures of the desktop host under Xvfb, three runs: the time from exec to the pet page's
# bridge-ready signal, and the resident memory of our process plus its web processes 10 s after
# exec. The program must print "ready pet ..." on standard output when the pet page is ready.
#   bench/host_startup.sh [build folder]      (PEMO_STARTUP_PROGRAM overrides the program)
set -euo pipefail
build=${1:-build}
program=${PEMO_STARTUP_PROGRAM:-$build/tests/e2e/host_smoke}
if [ ! -x "$program" ]; then
  echo "host_startup: $program is not built; skipped" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  program=$1; work=$2
  source "$3"
  for run in 1 2 3; do
    export XDG_DATA_HOME=$work/$run/data XDG_CONFIG_HOME=$work/$run/config XDG_CACHE_HOME=$work/$run/cache NO_AT_BRIDGE=1
    start=$(date +%s%N)
    coproc HOST { exec "$program" --bench 2>/dev/null; }
    pid=$HOST_PID
    ready_ms=none
    while read -r -t 60 line <&"${HOST[0]}"; do
      case $line in "ready pet"*) ready_ms=$(( ($(date +%s%N) - start) / 1000000 )); break ;; esac
    done
    sleep $(( 10 - ($(date +%s%N) - start) / 1000000000 ))
    own=$(awk "/^VmRSS:/ {print \$2}" /proc/$pid/status)
    all=$(tree_kib status VmRSS "$pid")
    echo "run $run: exec to pet ready ${ready_ms} ms; RSS after 10 s: program $((own / 1024)) MiB, with web processes $((all / 1024)) MiB"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
' host-startup "$program" "$work" "$(dirname "$0")/process_tree.sh"
