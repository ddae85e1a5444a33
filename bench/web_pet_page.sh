#!/usr/bin/env bash
# The pet page in Chromium with the back end's events at typing speed for 60 s: script time per
# second (target under 3 %) and the JS heap at start and end, with the load average beside them.
#   bench/web_pet_page.sh [build folder] [seconds]
set -euo pipefail
build=${1:-build}
dist=$build/web/dist
art=$build/generated/art
if [ ! -d "$dist" ] || [ ! -d "$art/sprites" ]; then
  echo "web_pet_page: $dist or $art is not built; skipped" >&2
  exit 0
fi
exec node "$(dirname "$0")/../web/bench/petPage.mjs" "$(cd "$dist" && pwd)" "$(cd "$art" && pwd)" "${2:-60}"
