#!/usr/bin/env bash
# Desktop smoke test: the real program under a virtual display opens its window, loads the
# front end from its own URI scheme and writes its log file in the expected format; without
# a display it ends with exit code 1. Keeps a screenshot in artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
program="$build/varelix"
artifacts="$root/artifacts"
mkdir -p "$artifacts"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "desktop_smoke: $*" >&2; exit 1; }

# 1. No display: the application cannot be built, exit code 1 after one error record.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$tmp/nodisplay" "$program" 2>"$tmp/nodisplay.err"
code=$?
set -e
[ "$code" -eq 1 ] || fail "without a display the exit code is $code, expected 1"
grep -q "ERROR varelix_desktop_lib: " "$tmp/nodisplay.err" || fail "no error record without a display"
[ ! -e "$tmp/nodisplay/app.varelix.desktop" ] || fail "the setup step ran without a display"

# 2. Under Xvfb: window, front end, log file.
cat > "$tmp/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
program="$1"; tmp="$2"; shot="$3"
log="$tmp/data/app.varelix.desktop/journaux/varelix.log"
XDG_DATA_HOME="$tmp/data" VARELIX_LOG=debug "$program" 2>"$tmp/stderr.log" &
pid=$!
# The start-up gate asks the back end through the bridge whether a session is open; the
# onboarding screen follows. Wait for that call, then give the page time to draw.
for _ in $(seq 1 200); do
  grep -q "appel de la fenêtre main : cmd_auth_is_authenticated" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1.5
import -window root "$shot" 2>/dev/null || true
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null || true
INNER
chmod +x "$tmp/session.sh"
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$tmp/session.sh" "$program" "$tmp" \
  "$artifacts/desktop-smoke.png" >/dev/null 2>&1 || true

log="$tmp/data/app.varelix.desktop/journaux/varelix.log"
[ -f "$log" ] || fail "no log file at $log"
grep -q "page chargée : varelix://localhost/index.html" "$log" || fail "the front end did not load from the custom scheme"
grep -q "appel de la fenêtre main : cmd_auth_is_authenticated" "$log" || fail "the start-up gate never reached the back end"
grep -q "VARELIX 1.0.2 (linux x86_64)" "$log" || fail "missing version record"
grep -Eq "data_dir : .*app\.varelix\.desktop \(custom=false\)$" "$log" || fail "missing data_dir record"
grep -q "DB path : .*/varelix.db" "$log" || fail "missing DB path record"
grep -q "runtime initialisé" "$log" || fail "missing runtime-initialised record"
grep -q "VARELIX Desktop — démarrage" "$tmp/stderr.log" || fail "start record missing on standard error"
! grep -q "démarrage" "$log" || fail "the start record reached the log file"
! grep -q $'\e' "$log" || fail "escape codes in the log file"
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{6}Z  INFO varelix_desktop_lib: VARELIX 1\.0\.2' "$log" \
  || fail "record format differs"
[ -s "$artifacts/desktop-smoke.png" ] || fail "no screenshot"
echo "desktop_smoke: ok"
