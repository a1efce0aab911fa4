#!/bin/sh
# Runs a test program inside the private session bus of dbus-run-session with its own
# unlocked gnome-keyring, so keychain tests never touch the user's keyrings. The keyring
# daemon is ours: started here in the foreground and stopped by its id at the end.
set -e
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'test-keyring\n' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/daemon.env" 2>&1 &
daemon=$!
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "with_keyring: the keyring daemon did not start" >&2
        kill "$daemon" 2>/dev/null || true
        exit 1
    fi
    sleep 0.05
done
status=0
"$@" || status=$?
kill "$daemon" 2>/dev/null || true
wait "$daemon" 2>/dev/null || true
rm -rf "$home"
exit "$status"
