#!/usr/bin/env bash
# Desktop test of the single instance and the quit handshake: the real program under a
# virtual display (xvfb-run) and a private session bus (dbus-run-session).
#  1. A second launch with a file argument, from another working folder, hands the file to
#     the running instance: the first instance queues it and sends "app://open-files"; the
#     second process runs no setup of its own and ends with exit code 0.
#  2. The quit: SIGTERM enters the same code path as the tray's "Quitter" item
#     (request_quit): "app://before-quit" is sent and the process ends with exit code 0,
#     as soon as the front end answers cmd_app_ready_to_quit, or when the 1.5 s grace runs
#     out. Without the handshake SIGTERM would end it with 143 and no event.
# The back end's debug records (VARELIX_LOG=debug) show the events it sent.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
program="$build/varelix"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "shell_launch_quit: $*" >&2; exit 1; }

cat > "$tmp/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
program="$1"; tmp="$2"
log="$tmp/data/app.varelix.desktop/journaux/varelix.log"
mkdir -p "$tmp/docs" "$tmp/elsewhere"
printf 'a,b\n1,2\n' > "$tmp/docs/report.csv"
XDG_DATA_HOME="$tmp/data" VARELIX_LOG=debug "$program" 2>"$tmp/first.err" &
pid=$!
for _ in $(seq 1 200); do
  grep -q "page chargée : varelix://localhost/index.html" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
(cd "$tmp/docs" && XDG_DATA_HOME="$tmp/data" VARELIX_LOG=debug timeout 20 "$program" --flag report.csv missing.csv \
  2>"$tmp/second.err"; echo $? > "$tmp/second.code")
for _ in $(seq 1 50); do
  grep -q "événement app://open-files" "$log" 2>/dev/null && break
  sleep 0.1
done
start=$(date +%s%N)
kill -TERM "$pid"
wait "$pid"; echo $? > "$tmp/first.code"
echo $(( ($(date +%s%N) - start) / 1000000 )) > "$tmp/quit.ms"
INNER
chmod +x "$tmp/session.sh"
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$tmp/session.sh" "$program" "$tmp" >/dev/null 2>&1 || true

log="$tmp/data/app.varelix.desktop/journaux/varelix.log"
[ -f "$log" ] || fail "the first instance wrote no log file"
grep -q "page chargée : varelix://localhost/index.html" "$log" || fail "the first instance did not load its page"
[ "$(cat "$tmp/second.code" 2>/dev/null)" = "0" ] || fail "the second launch ended with $(cat "$tmp/second.code" 2>/dev/null)"
! grep -q "runtime initialisé" "$tmp/second.err" || fail "the second launch ran its own setup"
grep -q "fichier reçu du système : $tmp/docs/report.csv$" "$log" || fail "the file did not reach the first instance"
! grep -q "missing.csv" "$log" || fail "a missing file was queued"
[ "$(grep -c "événement app://open-files envoyé aux pages" "$log")" = "1" ] || fail "app://open-files not sent exactly once"
grep -q "événement app://before-quit envoyé aux pages" "$log" || fail "SIGTERM did not start the quit handshake"
[ "$(cat "$tmp/first.code" 2>/dev/null)" = "0" ] || fail "the quit ended with $(cat "$tmp/first.code" 2>/dev/null), expected 0"
ms="$(cat "$tmp/quit.ms")"
# The waiter ends the process 1.5 s after the quit at the latest; 5 s leaves room for a
# loaded machine while still catching a quit that waits for nothing.
[ "$ms" -lt 5000 ] || fail "the quit took $ms ms"
echo "shell_launch_quit: ok (quit in $ms ms)"
