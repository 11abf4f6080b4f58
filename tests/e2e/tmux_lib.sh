# Shared by the tmux tests (sourced): a work directory removed with
# everything in it at the end, one tmux server per value of $server with its
# socket in that directory (a new server on the socket of one just killed may
# meet it still ending), and waiting for a text on the pane "e2e".
work=$(mktemp -d)
server=1
tm() { tmux -S "$work/tmux-$server" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  tm capture-pane -p -J -t e2e 2>/dev/null
  exit 1
}

# Waits until the pane shows the text (up to about 10 seconds).
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p -J -t e2e 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Waits until the pane no longer shows the text (up to about 10 seconds).
wait_gone() {
  for _ in $(seq 100); do
    tm capture-pane -p -J -t e2e 2>/dev/null | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the screen went on showing: $1"
}

# Sends the keys and waits until the pane shows something else (up to about
# 10 seconds).
send_and_wait_change() {
  local before
  before=$(tm capture-pane -p -J -t e2e 2>/dev/null)
  tm send-keys -t e2e "$@"
  for _ in $(seq 100); do
    [ "$(tm capture-pane -p -J -t e2e 2>/dev/null)" != "$before" ] && return 0
    sleep 0.1
  done
  fail "the screen did not change after: $*"
}

# Ends the tmux server and waits (up to 10 seconds) until the program in it
# has let go of its data directory ($1, default $data): a killed program
# may still be ending, holding the directory's lock, when the next command
# wants it.
end_program() {
  tm kill-server 2>/dev/null
  flock -w 10 "${1:-$data}" true || fail "the program still held ${1:-$data} 10 seconds after its end"
}

# The program ($bin) on the data directory $data (default: daten in the work
# directory) in an 80 x 25 pane "e2e", on 15.03.1993, up to its main screen.
data=$work/daten
run_program() {
  tm new-session -d -s e2e -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 HOME=$work $bin --data $data --date 15.03.1993" ||
    fail "tmux did not start"
  wait_for "Datum:15.03.1993"
}
