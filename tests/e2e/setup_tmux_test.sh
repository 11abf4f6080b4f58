#!/bin/bash
# setup at a real terminal: the first setup asks for the password, a drive
# alone asks nothing, a mismatch is refused in one line; a settings file
# typed by hand in UTF-8 with a working date shows its owner and date in
# the header.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"

tm new-session -d -s e2e -x 100 -y 25 "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 HOME=$work HISTFILE=/dev/null bash --norc --noprofile" ||
  fail "tmux did not start"
tm send-keys -t e2e "PS1='$ '; cd $work" Enter

# Answers the two password prompts, the first of which shows $1.
type_password_twice() {
  wait_for "$1"
  tm send-keys -t e2e -l "$2"
  tm send-keys -t e2e Enter
  wait_for "wiederholen"
  tm send-keys -t e2e -l "$3"
  tm send-keys -t e2e Enter
}

# The first setup asks twice, without echo.
tm send-keys -t e2e "$bin setup --data daten --owner Erst; echo EXIT1=\$?" Enter
type_password_twice "leer = keines" abc abc
wait_for "EXIT1=0"
tm capture-pane -p -t e2e | grep -q "abc" && fail "the password was echoed"
grep -q '^password = \$argon2id' "$work/daten/vendrax.cfg" || fail "no password stored"

# A drive alone asks nothing and keeps the password.
tm send-keys -t e2e "clear; $bin setup --data daten --drive-a sicherung; echo EXIT2=\$?" Enter
wait_for "EXIT2="
tm capture-pane -p -t e2e | grep -q "EXIT2=0" || fail "setup --drive-a failed"
tm capture-pane -p -t e2e | grep -q "Paßwort" && fail "setup --drive-a asked for a password"
[ -d "$work/daten/sicherung" ] || fail "the drive folder was not created"
grep -q '^password = \$argon2id' "$work/daten/vendrax.cfg" || fail "the password was lost"

# Two different entries: one German line, status 2, nothing changed.
cp "$work/daten/vendrax.cfg" "$work/before.cfg"
tm send-keys -t e2e "clear; $bin setup --data daten --password; echo EXIT3=\$?" Enter
type_password_twice "Neues Paßwort" eins zwei
wait_for "EXIT3=2"
tm capture-pane -p -t e2e | grep -q "stimmen nicht überein" || fail "no message for the mismatch"
tm capture-pane -p -t e2e | grep -q "Aufruf" && fail "the usage text follows the mismatch"
cmp -s "$work/daten/vendrax.cfg" "$work/before.cfg" || fail "a refused setup changed the settings"

# An owner typed by hand in UTF-8 and the working date of the settings.
printf 'owner = Müller GmbH\ndate = 31.12.1993\n' >"$work/daten/vendrax.cfg"
tm send-keys -t e2e "clear; $bin --data daten; echo EXIT4=\$?" Enter
wait_for "Datum:31.12.1993"
wait_for "Müller GmbH"
tm send-keys -t e2e Escape
wait_for "EXIT4=0"
# --date wins over the settings.
tm send-keys -t e2e "clear; $bin --data daten --date 15.03.1993; echo EXIT5=\$?" Enter
wait_for "Datum:15.03.1993"
tm send-keys -t e2e Escape
wait_for "EXIT5=0"
echo "PASS"
