#!/usr/bin/env python3
"""Every desktop and real-keys test runs as a fresh user: its command starts with fresh_user.sh
(pemo_desktop_test and pemo_desktop_test_program in cmake/pemo.cmake put it there) or with one of
the tiers' run scripts, which go through it themselves. Reads the test list
`ctest --show-only=json-v1` prints on standard input; names each test that does not, one a line,
and fails."""
import json
import os
import sys

TIERS = {"desktop", "realkeys"}
FRESH_USER_ENTRIES = {"fresh_user.sh", "run_desktop.sh", "run_realkeys.sh"}


def labels(test):
    for prop in test.get("properties", []):
        if prop.get("name") == "LABELS":
            return set(prop.get("value", []))
    return set()


def main():
    listing = json.load(sys.stdin)
    tier_tests = [t for t in listing.get("tests", []) if labels(t) & TIERS]
    astray = [t["name"] for t in tier_tests
              if not t.get("command") or os.path.basename(t["command"][0]) not in FRESH_USER_ENTRIES]
    for name in astray:
        print(f"{name}: a desktop or real-keys test not run through fresh_user.sh (use pemo_desktop_test)")
    if not tier_tests:
        print("no desktop or real-keys test listed")
        return 1
    return 1 if astray else 0


if __name__ == "__main__":
    sys.exit(main())
