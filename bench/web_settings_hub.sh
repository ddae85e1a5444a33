#!/usr/bin/env bash
# The settings hub in Chromium on the built optimizer page: opening it and switching tabs.
#   bench/web_settings_hub.sh [build folder]
set -euo pipefail
build=${1:-build}
dist=$build/web/dist
if [ ! -d "$dist" ]; then
  echo "web_settings_hub: $dist is not built; skipped" >&2
  exit 0
fi
exec node "$(dirname "$0")/../web/bench/settingsHub.mjs" "$(cd "$dist" && pwd)"
