#!/usr/bin/env bash
# fresh_user.sh gives its command new empty folders for HOME and every XDG folder, none of the
# caller's session, its exit status, and removes the folders after, whatever the command left there
# and however it ended; inside a run of it the user is not set up again.
#   fresh_user_test.sh <fresh_user.sh>
set -u
fresh_user=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: got '$2', wanted '$3'"; failures=$((failures + 1)); fi
}
folders="HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR"

# What the command finds, one line per folder: its name, its path, its entries, its mode; then what
# it sees of the caller's session. It writes into every folder and fails with 3.
report() {
  for name in $folders; do
    dir=${!name}
    echo "$name $dir $(find "$dir" -mindepth 1 | wc -l) $(stat -c %a "$dir")"
    echo left >"$dir/file"
  done
  echo "session ${DBUS_SESSION_BUS_ADDRESS:-none} ${AT_SPI_BUS_ADDRESS:-none} ${DISPLAY:-none}"
  exit 3
}
export -f report
export folders
export HOME=$work/caller XDG_CONFIG_HOME=$work/caller/.config XDG_RUNTIME_DIR=$work/caller/run
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/caller/bus AT_SPI_BUS_ADDRESS=unix:path=$work/caller/a11y DISPLAY=:99
mkdir -p "$HOME"
"$fresh_user" bash -c report >"$work/seen" 2>&1
check "the command's exit status is passed on" "$?" 3
paths=()
for name in $folders; do
  read -r seen path entries mode < <(grep "^$name " "$work/seen")
  check "$name is set" "$seen" "$name"
  check "$name is empty at the start" "$entries" 0
  check "$name is the user's alone" "$mode" 700
  check "$name is removed after" "$(test -e "$path" && echo there || echo gone)" gone
  paths+=("$path")
done
check "the folders are six different ones" "$(printf '%s\n' "${paths[@]}" | sort -u | wc -l)" 6
check "the caller's buses and display are not passed on" "$(grep '^session ' "$work/seen")" "session none none none"
check "nothing lands in the caller's folders" "$(find "$work/caller" -mindepth 1 | wc -l)" 0

# A run inside a run: the same user, set up once.
"$fresh_user" bash -c 'outer=$HOME; "$0" bash -c "echo \$HOME" >"$1"; echo "$outer" >>"$1"' "$fresh_user" "$work/nested"
check "a run inside a run keeps its user" "$(sort -u "$work/nested" | wc -l)" 1

[ "$failures" -eq 0 ]
