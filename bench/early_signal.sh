#!/usr/bin/env bash
# How early the real program honours Ctrl+C (SIGINT) and a termination request (SIGTERM): starts
# it without a display, 20 times for each signal, sends the signal 1 ms after its exec and reads
# how it ended (every start should end with exit 0); also how long after exec its launcher has
# blocked the two signals. First with each start given a processor at once (the program's own
# figures, where the right to the real-time class allows it), then as any start waits for one
# (the machine's queue included). In a network namespace of its own when `unshare -n` can make
# one, so the agent bridge's port is always free.
#   bench/early_signal.sh [build folder] [starts per signal] [delay in microseconds]
set -uo pipefail
build=${1:-build}
program=$build/pemo-desk-buddy
probe=$build/bench/launch/early_signal_probe
for needed in "$program" "$probe"; do
  if [ ! -x "$needed" ]; then
    echo "early_signal: $needed is not built; skipped" >&2
    exit 0
  fi
done
# Without a user namespace of its own, root keeps the right to the real-time class.
isolate=()
if unshare -n true 2>/dev/null; then isolate=(unshare -n); elif unshare -rn true 2>/dev/null; then isolate=(unshare -rn); fi
status=0
if "${isolate[@]}" chrt -f 1 true 2>/dev/null; then
  "${isolate[@]}" "$probe" --realtime "$program" "${2:-20}" "${3:-1000}" || status=1
fi
"${isolate[@]}" "$probe" "$program" "${2:-20}" "${3:-1000}" || status=1
exit $status
