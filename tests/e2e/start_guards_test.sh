#!/bin/bash
# The real binary where a start can go wrong: a deleted working directory,
# a huge settings file under a memory limit, a settings line that is not
# understood, two starts on one data
# directory (and one after the first was killed), and Ctrl+C or Ctrl+\ at
# the password prompt of setup, after which the terminal must echo again;
# and a setup on a directory the user may not write to.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"

# Runs the binary; sets out and status.
run() {
  out=$("$@" 2>&1 </dev/null)
  status=$?
}

# Deleted working directory: a German message and status 1, no abort.
mkdir "$work/gone"
for args in "" "setup --no-password"; do
  out=$(cd "$work/gone" && rmdir "$work/gone" && "$bin" $args 2>&1 </dev/null)
  status=$?
  mkdir -p "$work/gone"
  [ "$status" -eq 1 ] || fail "deleted directory ($args): status $status: $out"
  echo "$out" | grep -q "^vendrax" || fail "deleted directory ($args): no message: $out"
done

# setup on a directory the user may not write to: what to do, status 1.
mkdir "$work/readonly"
chmod 755 "$work"
chmod 555 "$work/readonly"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  # root may write anywhere: run as an ordinary user instead.
  command -v setpriv >/dev/null || { echo "SKIP: setpriv missing"; exit 0; }
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
run $as_user "$bin" setup --data "$work/readonly" --owner Firma
[ "$status" -eq 1 ] || fail "read-only setup: status $status: $out"
echo "$out" | grep -q "nicht schreiben; prüfen Sie die Rechte" || fail "read-only setup: $out"
[ -e "$work/readonly/vendrax.cfg" ] && fail "read-only setup wrote its settings"
run $as_user "$bin" setup --data "$work/readonly" --drive-a neu
[ "$status" -eq 2 ] || fail "drive folder in a read-only directory: status $status: $out"
echo "$out" | grep -q "prüfen Sie die Rechte von $work/readonly" || fail "drive folder: $out"
# A drive folder made before the settings cannot be saved goes again, and is
# not announced.
mkdir -m 777 "$work/stick"
run $as_user "$bin" setup --data "$work/readonly" --drive-a "$work/stick/a"
[ "$status" -eq 1 ] || fail "drive folder, settings not saved: status $status: $out"
echo "$out" | grep -q "angelegt" && fail "drive folder, settings not saved: $out"
[ -e "$work/stick/a" ] && fail "the drive folder of a setup that saved nothing stayed"

# A 2 GiB settings file under a 512 MiB memory limit.
mkdir "$work/big"
truncate -s 2G "$work/big/vendrax.cfg"
for args in "--data $work/big" "setup --data $work/big --no-password"; do
  out=$(ulimit -v 524288 && "$bin" $args 2>&1 </dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "huge settings ($args): status $status: $out"
  echo "$out" | grep -q "Datei größer als 65536 Bytes" || fail "huge settings ($args): $out"
done

# A settings line the program does not understand stops the start.
mkdir "$work/bad"
printf 'owner = Firma\nbell = 2\n' >"$work/bad/vendrax.cfg"
run "$bin" --data "$work/bad"
[ "$status" -eq 1 ] || fail "bad settings: status $status: $out"
echo "$out" | grep -qF "Die Einstellungsdatei $work/bad/vendrax.cfg, Zeile 2: „bell“ muss 0 oder 1 sein" ||
  fail "bad settings: $out"

# Two starts on one data directory, then a start after a kill.
command -v tmux >/dev/null || { echo "SKIP: tmux missing"; exit 0; }
tm new-session -d -s e2e -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=$work HISTFILE=/dev/null bash --norc --noprofile" ||
  fail "tmux did not start"
tm send-keys -t e2e "PS1='$ '" Enter
tm send-keys -t e2e "$bin --data $work/daten --date 15.03.1993" Enter
wait_for "Datum:15.03.1993"
run "$bin" --data "$work/daten"
[ "$status" -eq 1 ] || fail "second start: status $status: $out"
echo "$out" | grep -q "wird schon von einem anderen Vendrax benutzt (Prozess [0-9]*)" ||
  fail "second start: $out"
first=$(echo "$out" | sed -n 's/.*(Prozess \([0-9]*\)).*/\1/p')
[ "$(ps -o comm= -p "$first")" = vendrax ] || fail "the message names process $first"
# The lock is the directory's own: without its file the start is still refused.
rm "$work/daten/.vendrax.lock"
run "$bin" --data "$work/daten"
[ "$status" -eq 1 ] || fail "start after the lock file was removed: status $status: $out"
echo "$out" | grep -q "wird schon von einem anderen Vendrax benutzt" ||
  fail "start after the lock file was removed: $out"
run "$bin" setup --data "$work/daten" --no-password
[ "$status" -eq 1 ] || fail "setup beside the program: status $status: $out"
kill -KILL "$first"
flock -w 10 "$work/daten" true || fail "the killed program still held the data directory"
run "$bin" setup --data "$work/daten" --no-password
[ "$status" -eq 0 ] || fail "setup after the kill: status $status: $out"

# A restore killed after its journal: the next start finishes it and says so
# on the screen.
mkdir "$work/halb"
printf 'alt' >"$work/halb/Notiz"
printf 'neu' >"$work/halb/.vendrax-abc123"
inode=$(stat -c %i "$work/halb/.vendrax-abc123")
printf 'vendrax-journal 1\n.vendrax-abc123\t%s\tNotiz\nend\n' "$inode" >"$work/halb/.vendrax-journal"
tm send-keys -t e2e "$bin --data $work/halb --date 15.03.1993" Enter
wait_for "unterbrochene Wiederherstellung"
[ "$(cat "$work/halb/Notiz")" = neu ] || fail "the interrupted restore was not finished"
[ ! -e "$work/halb/.vendrax-journal" ] || fail "the journal stayed"
tm send-keys -t e2e Enter
wait_for "Datum:15.03.1993"
tm send-keys -t e2e Escape

# Ctrl+C and Ctrl+\ at the password prompt. A plain sh under the program
# records the terminal's mode after it: an interactive bash would restore
# the mode itself and hide the fault.
tm kill-server 2>/dev/null
for key in C-c 'C-\'; do
  rm -f "$work/mode"
  server=$((server + 1))
  tm new-session -d -s e2e -x 80 -y 25 "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=$work \
    sh -c 'trap \"stty -a >$work/mode; exit\" INT QUIT; $bin setup --data $work/daten --password; \
    stty -a >$work/mode; sleep 10'" || fail "tmux did not start"
  wait_for "Neues Pa"
  tm send-keys -t e2e "$key"
  for _ in $(seq 50); do [ -s "$work/mode" ] && break; sleep 0.1; done
  mode=$(tr ' ;' '\n\n' <"$work/mode" | grep -xE -- '-?echo')
  [ "$mode" = echo ] || fail "$key at the prompt left the terminal in mode '$mode'"
  tm kill-server 2>/dev/null
done
echo "PASS"
