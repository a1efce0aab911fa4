#!/bin/sh
# Runs the browser tests against an existing build (builds nothing):
#   tests/e2e/run.sh <build-folder>
# Needs <build-folder>/varelix-harness, web/node_modules (playwright-core, vite) and Debian's
# /usr/bin/chromium (or VARELIX_CHROMIUM). The flows run on a private session bus with a
# keyring of their own, so the assistant's provider keys go to a real keychain.
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 <build-folder>" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
if [ ! -x "$build/varelix-harness" ]; then
  echo "$build/varelix-harness is missing: build the project first" >&2
  exit 2
fi
export VARELIX_BUILD_DIR="$build"
cd "$here"
exec dbus-run-session -- ../support/with_keyring.sh node --test --test-concurrency=1 ./*.e2e.mjs ./flows/*.e2e.mjs
