#!/bin/bash
# The backup from the real program in tmux on the demo installation: the
# first "Sichern" works as installed and the bottom row names the archive;
# a left-over temporary file of an ended backup goes; two backups keep two
# archives; a drive that is not set up says what to do on the screen and in
# the log.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"


# Menu "Dienste", item "Sichern", drive a.
backup() {
  tm send-keys -t e2e x
  wait_for "Lohnabrechnung drucken"
  tm send-keys -t e2e D
  tm send-keys -t e2e Enter
  wait_for "Dateien sichern"
  tm send-keys -t e2e Enter
}

"$bin" demo --data "$data" >/dev/null || fail "demo failed"
[ -d "$data/sicherung" ] || fail "the demo made no backup folder"
echo half >"$data/sicherung/.vendrax-Ab12Cd"

run_program
backup
wait_for " Gesichert: sicherung/vendrax-"
tm capture-pane -p -t e2e | grep -qE '^ Gesichert: sicherung/vendrax-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.tar\.gz \([0-9]+ Dateien\) *$' ||
  fail "the bottom row does not name the archive and its files"
archives=("$data"/sicherung/vendrax-*.tar.gz)
[ "${#archives[@]}" -eq 1 ] && [ -f "${archives[0]}" ] || fail "expected one archive, found ${archives[*]}"
tm capture-pane -p -t e2e | grep -qF "$(basename "${archives[0]}")" || fail "the notice names another archive"
listing=$(tar -tzf "${archives[0]}") || fail "tar cannot read the archive"
grep -qx "1arbne.dat" <<<"$listing" || fail "the archive lacks the employee file: $listing"
[ -e "$data/sicherung/.vendrax-Ab12Cd" ] && fail "the stale temporary file is still there"

backup
for _ in $(seq 100); do
  [ "$(ls "$data"/sicherung/vendrax-*.tar.gz | wc -l)" -eq 2 ] && break
  sleep 0.1
done
[ "$(ls "$data"/sicherung/vendrax-*.tar.gz | wc -l)" -eq 2 ] || fail "the second backup replaced the first"
# The backup has ended once the bottom row names the second archive.
second=$(ls "$data"/sicherung/vendrax-*.tar.gz | grep -vxF "${archives[0]}")
wait_for " Gesichert: sicherung/$(basename "$second")"
wait_for "Mit einer beliebigen Taste"
# Esc on the main screen ends the program and with it the pane.
tm send-keys -t e2e Escape
for _ in $(seq 100); do
  tm has-session -t e2e 2>/dev/null || break
  sleep 0.1
done
tm has-session -t e2e 2>/dev/null && fail "Esc on the main screen did not end the program"
end_program

# Drive A taken out of the settings.
sed -i '/^drive_a/d' "$data/vendrax.cfg"
server=2
run_program
backup
wait_for "Fehlercode: 71"
wait_for "Laufwerk a: ist nicht eingerichtet: vendrax setup --drive-a ORDNER"
end_program
grep -qF "Fehlercode 71 (Laufwerk nicht bereit): Laufwerk a: ist nicht eingerichtet" "$data/vendrax.log" ||
  fail "the log line is not German: $(cat "$data/vendrax.log")"
echo "OK"
