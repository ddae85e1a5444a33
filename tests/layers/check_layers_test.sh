#!/usr/bin/env bash
# The layer check refuses the fixture's upward include and link, and its cycle within one layer,
# each on its own line; and it passes the real tree.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../tools/check_layers.py
out=$(python3 "$check" "$here/fixture/src" "$here/fixture/layers.txt" 2>&1)
rc=$?
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
[ "$rc" = 1 ] || fail "the check answered $rc on the fixture, not 1"
for want in \
  'src/base/clock.hpp:4: base -> feature (feature/timer.hpp) points up' \
  'src/base/CMakeLists.txt:1: base -> feature (pemo_feature) points up' \
  'src/pair_a/a.hpp:4: pair_a -> pair_b (pair_b/b.hpp) closes a cycle' \
  'src/pair_b/b.hpp:4: pair_b -> pair_a (pair_a/a.hpp) closes a cycle'; do
  grep -qF "$want" <<<"$out" || fail "no line: $want"
done
grep -q 'feature -> base' <<<"$out" && fail "a downward edge was refused"
grep -q 'pair_b -> base' <<<"$out" && fail "a downward edge was refused"
python3 "$check" "$here/../../src" "$here/../../config/src-layers.txt" || fail "the real tree"
echo "ok"
