#!/usr/bin/env bash
# The character renderer in Chromium: decoded sprite bytes and process-tree PSS (sprites served
# minus refused) on pet.html at ratio 1 and 2 through the four skins and on the character test
# page through every state, script time per frame, and the renderer's CPU in quiet idle.
#   bench/web_character.sh [build folder]
set -euo pipefail
build=${1:-build}
dist=$build/web/dist
art=$build/generated/art
if [ ! -d "$dist" ] || [ ! -d "$art/sprites" ]; then
  echo "web_character: $dist or $art is not built; skipped" >&2
  exit 0
fi
exec node "$(dirname "$0")/../web/bench/character.mjs" "$(cd "$dist" && pwd)" "$(cd "$art" && pwd)"
