#!/bin/sh
# Runs the tests of the real program window against an existing build (builds nothing):
#   tests/desktop/run.sh <build-folder>
# The page flows of tests/e2e/flows and the desktop suites of this folder drive the real
# `varelix` through WebKitGTK's WebDriver (Debian webkit2gtk-driver), under a virtual
# display and a private session bus with a keyring of its own, with a fresh data home. Screenshots go to
# artifacts/desktop/.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 <build-folder>" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
[ -x "$build/varelix" ] || { echo "$build/varelix is missing: build the project first" >&2; exit 2; }
command -v WebKitWebDriver >/dev/null ||
  { echo "WebKitWebDriver is missing: install Debian's webkit2gtk-driver (scripts/install-deps)" >&2; exit 2; }
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
export VARELIX_BUILD_DIR="$build" VARELIX_E2E_TARGET=window XDG_DATA_HOME="$data_home"
# The window starts in French, the page's own language, whatever this machine's language.
export LC_ALL=C.UTF-8
unset LANGUAGE
cd "$here"
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- ../support/with_keyring.sh \
  node --test --test-concurrency=1 ../e2e/flows/*.e2e.mjs ./*.e2e.mjs
