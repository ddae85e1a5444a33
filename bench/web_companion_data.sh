#!/usr/bin/env bash
# The companion data in Chromium: the default script's validation at a page's load and a
# worst-case assembly of packs, pinned and muted lines.
#   bench/web_companion_data.sh [build folder]
set -euo pipefail
exec node "$(dirname "$0")/../web/bench/companionData.mjs"
