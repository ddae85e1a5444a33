#!/usr/bin/env bash
# Alt+S to the panel shown, on Xvfb with the whole program (tests/e2e/panel_desktop.cpp, scenario
# alt_s_latency): 50 presses through XTest, each timed to the panel's map; load average beside it.
#   bench/alt_s_latency.sh [build folder]
set -euo pipefail
build=$(realpath "${1:-build}")
program=$build/tests/e2e/panel_desktop
if [ ! -x "$program" ]; then
  echo "alt_s_latency: $program is not built; skipped" >&2
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$(dirname "$0")/../tests/e2e/run_desktop.sh" "$program" "$out/run" --scenario alt_s_latency | grep -E "Alt\+S to panel|FAIL"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
