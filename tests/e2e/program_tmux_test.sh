#!/bin/bash
# The real program in tmux: installation set-up, start, the menu, the
# password gate, the end by Esc with the terminal back in its normal mode;
# Esc after a burst of keys at the gate; clicks and a held button in the
# menu; then a start on a directory the user may not write to, which opens
# read-only.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"

# A shell in an 80 x 25 pane, so that stty can be asked after the program.
start_shell() {
  tm new-session -d -s e2e -x 80 -y 25 "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=$work HISTFILE=/dev/null bash --norc --noprofile" ||
    fail "tmux did not start"
  tm send-keys -t e2e "PS1='$ '" Enter
}

"$bin" setup --data "$work/daten" --owner "Testfirma Nord" --password-stdin <<<"geheim" >/dev/null ||
  fail "setup failed"
grep -q "geheim" "$work/daten/vendrax.cfg" && fail "the password is stored in the clear"

start_shell
tm send-keys -t e2e "$bin --data $work/daten --date 15.03.1993; echo EXIT=\$?; stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(echo|icanon)' | tr '\\n' ' '; echo" Enter
wait_for "Datum:15.03.1993"
wait_for "Testfirma Nord"
tm send-keys -t e2e x
wait_for "Lohnabrechnung drucken"
tm send-keys -t e2e Enter
wait_for "Eingabe Pa"
tm send-keys -t e2e G e H e i m
wait_for "Bisher erfa"
tm send-keys -t e2e Escape
wait_for "Mit einer beliebigen Taste"
tm send-keys -t e2e Escape
wait_for "EXIT=0"
screen=$(tm capture-pane -p -t e2e)
echo "$screen" | grep -qxE '(icanon echo|echo icanon) *' || fail "terminal not back in echo and canonical mode"
echo "$screen" | grep -qE -- '-echo|-icanon' && fail "terminal left without echo or canonical mode"
[ -f "$work/daten/mandant.dat" ] || fail "mandant.dat not created"
[ -e "$work/daten/.vendrax.lock" ] && fail "a normal end left the lock file"

# At the gate, a burst of wrong keys and then Esc ends the program.
tm kill-server 2>/dev/null
server=2
start_shell
tm send-keys -t e2e "$bin --data $work/daten --date 15.03.1993; echo EXIT=\$?" Enter
wait_for "Datum:15.03.1993"
tm send-keys -t e2e x
wait_for "Lohnabrechnung drucken"
tm send-keys -t e2e Enter
wait_for "Eingabe Pa"
tm send-keys -t e2e -l "qwertzuiopasdfghjkl"
tm send-keys -t e2e Escape
wait_for "EXIT=0"
[ -e "$work/daten/.vendrax.lock" ] && fail "an end at the gate left the lock file"

# A click chooses the menu item; its window stays open after the release,
# whether the release comes with the press or a moment later. Holding the
# button down goes on giving Enter, which closes it.
"$bin" setup --data "$work/daten" --no-password >/dev/null || fail "setup failed"
tm kill-server 2>/dev/null
server=3
start_shell
tm send-keys -t e2e "$bin --data $work/daten --date 15.03.1993; echo EXIT=\$?" Enter
wait_for "Datum:15.03.1993"
press="1b 5b 3c 30 3b 31 3b 31 4d"   # ESC [ < 0 ; 1 ; 1 M
release="1b 5b 3c 30 3b 31 3b 31 6d" # ESC [ < 0 ; 1 ; 1 m
# The window is the notice before the contribution statement (item 2).
for pause in 0 0.05; do
  tm send-keys -t e2e x
  wait_for "Lohnabrechnung drucken"
  tm send-keys -t e2e Down
  # Press, pause and release in one tmux command queue, so that starting a
  # tmux client on a loaded machine cannot stretch the pause past the
  # button's repeat delay (400 ms).
  tm send-keys -t e2e -H $press \; run-shell "sleep $pause" \; send-keys -t e2e -H $release
  wait_for "erst an, wenn"
  # That nothing closes it can only be watched for a while: longer than the
  # button's repeat delay, after which a held button would give Enter.
  sleep 1
  tm capture-pane -p -t e2e | grep -qF "erst an, wenn" || fail "the window closed after a click"
  tm send-keys -t e2e Escape
  wait_for "Mit einer beliebigen Taste"
done
tm send-keys -t e2e x
wait_for "Lohnabrechnung drucken"
tm send-keys -t e2e Down
tm send-keys -t e2e -H $press
wait_for "erst an, wenn"
wait_gone "erst an, wenn"
tm send-keys -t e2e -H $release
# Back to the main screen from wherever the repeated Enter led, then end.
for _ in 1 2 3 4 5 6; do
  tm capture-pane -p -t e2e | grep -qF "EXIT=" && break
  send_and_wait_change Escape
done
wait_for "EXIT=0"

# A directory without its data files that the user may not write to.
mkdir "$work/readonly"
chmod 755 "$work"
chmod 555 "$work/readonly"
run="$bin --data $work/readonly"
if [ "$(id -u)" -eq 0 ]; then
  # root may write anywhere: run as an ordinary user instead.
  command -v setpriv >/dev/null || { echo "SKIP: setpriv missing"; exit 0; }
  run="setpriv --reuid=65534 --regid=65534 --clear-groups $run"
fi
tm kill-server 2>/dev/null
server=4
start_shell
# It opens read-only: it says so, creates nothing, and the payroll run is
# refused with the reason; Esc ends it as usual.
tm send-keys -t e2e "$run --print-dir $work/druck; echo EXIT=\$?" Enter
wait_for "Nur lesen: es wird nichts gespeichert"
tm send-keys -t e2e x
wait_for "Lohnabrechnung drucken"
tm send-keys -t e2e Enter
wait_for "Nur lesen: Die Lohnabrechnung speichert den Monat."
wait_for "In das Datenverzeichnis darf dieser Benutzer nicht schreiben."
tm send-keys -t e2e q
wait_for "Mit einer beliebigen Taste"
tm send-keys -t e2e Escape
wait_for "EXIT=0"
[ -z "$(ls -A "$work/readonly")" ] || fail "the read-only directory got files: $(ls -A "$work/readonly")"
echo "PASS"
