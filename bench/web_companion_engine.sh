#!/usr/bin/env bash
# The companion engine's cost per activity sample on a 256-rule, 1,024-line profile (median and
# 99th percentile; target 99th under 0.5 ms), with the load average beside the figures.
#   bench/web_companion_engine.sh [build folder]
set -euo pipefail
exec node "$(dirname "$0")/../web/bench/companionEngine.mjs"
