#!/usr/bin/env bash
# The whole program's memory as the system shares it out: the proportional set size (PSS) of the
# program and every process it started (its web processes included), 10 s and 60 s after exec,
# on a fresh data folder under Xvfb.
#   bench/host_pss.sh [build folder]
set -euo pipefail
build=${1:-build}
program=$build/pemo-desk-buddy
if [ ! -x "$program" ]; then
  echo "host_pss: $program is not built; skipped" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  set -euo pipefail
  program=$1; work=$2
  source "$3"
  export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache NO_AT_BRIDGE=1
  "$program" >/dev/null 2>&1 &
  pid=$!
  start=$(date +%s)
  for at in 10 60; do
    sleep $(( at - ($(date +%s) - start) ))
    echo "host_pss: ${at} s after exec: program $(( $(tree_kib smaps_rollup Pss "$pid") / 1024 )) MiB PSS with its web processes (load average $(cut -d" " -f1-3 /proc/loadavg))"
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' host-pss "$program" "$work" "$(dirname "$0")/process_tree.sh"
