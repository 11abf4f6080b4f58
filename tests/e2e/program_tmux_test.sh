#!/bin/bash
# The real program in tmux: installation set-up, start, the menu, the
# password gate, the end by Esc with the terminal back in its normal mode;
# then a start on a directory the user may not write to.
set -uo pipefail

bin=$1
work=$(mktemp -d)
phase=1
tm() { tmux -L "vendrax-e2e-$$-$phase" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  tm capture-pane -p -t e2e 2>/dev/null
  exit 1
}

# Waits until the pane shows the text (up to about 10 seconds).
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p -t e2e 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# A shell in an 80 x 25 pane, so that stty can be asked after the program.
start_shell() {
  tm new-session -d -s e2e -x 80 -y 25 "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=$work bash --norc --noprofile" ||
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
phase=2
start_shell
tm send-keys -t e2e "$run; echo EXIT=\$?" Enter
wait_for "EXIT=1"
screen=$(tm capture-pane -p -J -t e2e)
echo "$screen" | grep -q "Der Start ist fehlgeschlagen (Fehlercode 70)" || fail "no start-up message"
echo "$screen" | grep -q "kasse.dat" || fail "the message does not name the file"
echo "PASS"
