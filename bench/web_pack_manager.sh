#!/usr/bin/env bash
# The pack manager in Chromium over a pool of about 980 lines with 128 pinned lines: first render
# and filter keystrokes.
#   bench/web_pack_manager.sh [build folder]
set -euo pipefail
exec node "$(dirname "$0")/../web/bench/packManager.mjs"
