#!/usr/bin/env bash
# Runs a command as a user this machine has never seen: HOME and the XDG folders (config, cache,
# data, state, runtime) each a new empty folder, all removed when the command ends, and none
# of the caller's session (its buses, display and sound server) passed on. Every desktop and
# real-keys test runs through it (run_desktop.sh, run_realkeys.sh, and pemo_desktop_test in CMake
# for the rest), so nothing a test does reaches the developer's own folders (dconf's database with
# the desktop's accessibility switch, a browser profile, font and shader caches), and every run
# meets what a first start on a fresh machine meets.
#   fresh_user.sh <command> [args]
# Inside a run of it (PEMO_FRESH_USER set) it only runs the command: the user is set up once.
set -euo pipefail
if [ -n "${PEMO_FRESH_USER:-}" ]; then exec "$@"; fi

root=$(mktemp -d "${TMPDIR:-/tmp}/pemo-user.XXXXXX")
remove_root() { rm -rf "$root" 2>/dev/null || rm -rf "$root"; }
trap remove_root EXIT
export PEMO_FRESH_USER=$root
# Side by side, so that each is empty at the start.
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache XDG_DATA_HOME=$root/data
export XDG_STATE_HOME=$root/state XDG_RUNTIME_DIR=$root/runtime
mkdir -m 700 "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY PULSE_SERVER \
  PULSE_RUNTIME_PATH

# In the foreground, so that it keeps the signal handling it was given; the folder goes once it ends.
status=0
"$@" || status=$?
exit "$status"
