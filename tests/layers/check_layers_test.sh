#!/usr/bin/env bash
# The layer check refuses the fixture's upward include and links (a folder whose name holds an
# underscore owns its library), and its cycle within one layer, each on its own line, and the pages'
# fixtures' upward import (a test file's aside) and import cycle; and it passes the real trees.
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
  'src/base/wall_clock/CMakeLists.txt:1: base/wall_clock -> feature (pemo_feature) points up' \
  'src/pair_a/a.hpp:4: pair_a -> pair_b (pair_b/b.hpp) closes a cycle' \
  'src/pair_b/b.hpp:4: pair_b -> pair_a (pair_a/a.hpp) closes a cycle'; do
  grep -qF "$want" <<<"$out" || fail "no line: $want"
done
grep -q 'feature -> base' <<<"$out" && fail "a downward edge was refused"
grep -q 'pair_b -> base' <<<"$out" && fail "a downward edge was refused"
pages() {
  out=$(python3 "$check" "$here/pages_fixture/$1" "$here/pages_fixture/$1/layers.txt" 2>&1)
  rc=$?
  [ "$rc" = 1 ] || fail "the check answered $rc on the pages' $1 fixture, not 1"
}
pages upward
grep -qF 'upward/low/low.ts:2: low -> high (high/high) points up' <<<"$out" || fail "no upward import refused"
grep -q 'low.test.ts' <<<"$out" && fail "a test file was bound"
pages cycle
grep -qF 'cycle/left/index.ts:1: left -> right (right) closes a cycle' <<<"$out" || fail "no cycle refused"
python3 "$check" "$here/../../src" "$here/../../config/src-layers.txt" || fail "the real tree"
python3 "$check" "$here/../../web/src" "$here/../../web/src/layers.txt" || fail "the pages' real tree"
echo "ok"
