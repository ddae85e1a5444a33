#!/usr/bin/env bash
# Key to sound (bench/x11/key_to_sound.cpp): the bench starts its own PulseAudio server and stops it
# by its pid; the load average is printed beside the figures. Twice: on Xvfb with XTest keys, and
# with real keys through a nested X server (Xephyr inside Xvfb, tests/e2e/run_realkeys.sh), where
# the keys come from Xephyr's own keyboard as a person's do.
#   bench/key_to_sound.sh [build folder] [keys]
set -euo pipefail
build=$(realpath "${1:-build}")
bench=$build/bench/x11/key_to_sound_bench
if [ ! -x "$bench" ]; then
  echo "key_to_sound: $bench is not built; skipped" >&2
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x800x24" "$bench" "${2:-200}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$(dirname "$0")/../tests/e2e/run_realkeys.sh" "$out/run" "$bench" "${2:-200}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
