#!/usr/bin/env bash
# The invoke bridge in a real WebKitGTK view (test_shell_gtk), under a virtual display and a
# private session bus; without a display that program only skips.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$build/test_shell_gtk" --gtest_brief=1 2>&1 \
  | grep -v "^dbus-daemon" | tail -n 20
exit "${PIPESTATUS[0]}"
