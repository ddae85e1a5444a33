#!/usr/bin/env bash
# Key to sound on Xvfb (bench/x11/key_to_sound.cpp): the bench starts its own PulseAudio server and
# stops it by its pid; the load average is printed beside the figures.
#   bench/key_to_sound.sh [build folder] [keys]
set -euo pipefail
build=${1:-build}
bench=$build/bench/x11/key_to_sound_bench
if [ ! -x "$bench" ]; then
  echo "key_to_sound: $bench is not built; skipped" >&2
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x800x24" "$bench" "${2:-200}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
