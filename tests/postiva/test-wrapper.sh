#!/bin/sh
# Runs the mail test program in a D-Bus session of its own, with gnome-keyring unlocked by a
# test password and a throwaway home folder, so the real keychain daemon holds the passwords
# and nothing touches the user's own keyring.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.local/share/keyrings" "$home/run"
chmod 700 "$home/run"
status=0
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    dbus-run-session -- sh -c 'printf "test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "$@"' \
    keyring-session "$@" || status=$?
exit $status
