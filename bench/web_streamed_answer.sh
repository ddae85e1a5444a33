#!/usr/bin/env bash
# The optimizer page in Chromium showing a 200 KB answer that arrives in 10,000 deltas: script
# time and the tasks over 50 ms (set DELTAS_PER_PAUSE=1 for a slower, one-delta-per-read stream).
#   bench/web_streamed_answer.sh [build folder]
set -euo pipefail
build=${1:-build}
dist=$build/web/dist
if [ ! -d "$dist" ]; then
  echo "web_streamed_answer: $dist is not built; skipped" >&2
  exit 0
fi
exec node "$(dirname "$0")/../web/bench/streamedAnswer.mjs" "$(cd "$dist" && pwd)"
