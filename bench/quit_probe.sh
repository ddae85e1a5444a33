#!/usr/bin/env bash
# Quits of the real program without a display, by SIGINT or SIGTERM at moments spread over its
# start and first seconds (where a stop once deadlocked: 3 of 60 hung for good), each in a network
# namespace of its own when `unshare -n` can make one (so the agent bridge's port is always free):
# prints each quit's exit code and time from signal to exit, and the slowest; a quit still running
# 5 s after its signal is a hang and is ended with SIGKILL. Usage: bench/quit_probe.sh [build folder] [quits]
set -uo pipefail
program=${1:-build}/pemo-desk-buddy
quits=${2:-60}
isolate=()
if unshare -rn true 2>/dev/null; then isolate=(unshare -rn); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hangs=0; failures=0; slowest=0
for i in $(seq 0 $((quits - 1))); do
  delay=$(awk -v i="$i" -v n="$quits" 'BEGIN { printf "%.3f", 0.05 + 2.95 * ((i * 37) % n) / (n - 1) }')
  signal=$([ $((i % 2)) -eq 0 ] && echo INT || echo TERM)
  home="$work/$i"; mkdir -p "$home"
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_CONFIG_HOME="$home/config" "${isolate[@]}" "$program" >"$home/log" 2>&1 &
  pid=$!
  # The moments count from the program's first instruction, where its launcher takes the stop
  # signals (SigBlk holds SIGINT and SIGTERM, 0x4002): a signal before it meets another program.
  until [ $(( 0x$(awk '/^SigBlk/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0) & 0x4002 )) -eq $((0x4002)) ]; do
    kill -0 "$pid" 2>/dev/null || break
  done
  sleep "$delay"
  kill -s "$signal" "$pid" 2>/dev/null
  signalled=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null && [ $(( ($(date +%s%N) - signalled) / 1000000 )) -lt 5000 ]; do sleep 0.01; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -s KILL "$pid"; wait "$pid" 2>/dev/null
    echo "quit $i: SIG$signal at $delay s: HANG"; hangs=$((hangs + 1)); continue
  fi
  wait "$pid"; code=$?
  took=$(( ($(date +%s%N) - signalled) / 1000000 ))
  [ "$took" -gt "$slowest" ] && slowest=$took
  [ "$code" -ne 0 ] && failures=$((failures + 1))
  echo "quit $i: SIG$signal at $delay s: exit $code in $took ms"
done
echo "quits: $quits  hangs: $hangs  non-zero exits: $failures  slowest: $slowest ms  (load: $(cut -d' ' -f1-3 /proc/loadavg))"
