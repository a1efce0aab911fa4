#!/usr/bin/env bash
# The content security policy in a real WebKitGTK view (test_plugins, CspWindow), under a
# virtual display and a private session bus: an inline script whose hash is not in the
# page table is blocked. Without a display that test only skips.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
set +e
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$build/test_plugins" --gtest_filter='CspWindow.*' \
  --gtest_brief=1 >"$out" 2>&1
code=$?
set -e
grep -v "^dbus-daemon" "$out" | tail -n 20
grep -q "SKIPPED" "$out" && { echo "csp_smoke: skipped (no display)" >&2; exit 1; }
[ "$code" -eq 0 ] && echo "csp_smoke: ok"
exit "$code"
