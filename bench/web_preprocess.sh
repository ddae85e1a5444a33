#!/usr/bin/env bash
# The optimizer page's request preprocessing on 10 KB, 100 KB and 1 MB of mixed input.
#   bench/web_preprocess.sh [build folder]
set -euo pipefail
exec node "$(dirname "$0")/../web/bench/preprocess.mjs"
