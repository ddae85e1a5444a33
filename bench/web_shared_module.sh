#!/usr/bin/env bash
# The pages' shared module (the userPreferences chunk with the UI library): its size, raw and
# Brotli, and in Chromium its compile time and the evaluation of pet.html's module graph.
#   bench/web_shared_module.sh [build folder]
set -euo pipefail
build=${1:-build}
dist=$build/web/dist
if [ ! -d "$dist" ]; then
  echo "web_shared_module: $dist is not built; skipped" >&2
  exit 0
fi
exec node "$(dirname "$0")/../web/bench/sharedModule.mjs" "$(cd "$dist" && pwd)"
