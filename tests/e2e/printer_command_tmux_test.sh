#!/bin/bash
# A printer command run from the real program in tmux: it gets its input,
# output and error and no other descriptor (no terminal, nothing of the data
# directory), every descriptor the program holds is close-on-exec, and what
# the command writes to the terminal itself (at a cell the program leaves
# alone, at once and while the program waits for it) is gone once it ends.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"

# A new demo directory and its files are the owner's alone, whatever the
# umask of the caller.
(umask 022 && "$bin" demo --data "$work/demo" >/dev/null) || fail "demo failed"
others=$(find "$work/demo" -perm /077)
[ -z "$others" ] || fail "others may use: $others"

script=$work/drucken.sh
cat >"$script" <<SCRIPT
#!/bin/sh
# Listed before any redirection, which would make the shell keep copies.
list=\$(for f in /proc/\$\$/fd/*; do echo "\${f##*/} \$(readlink "\$f")"; done)
exec >"$work/parent-fds"
for f in /proc/\$PPID/fdinfo/*; do
  n=\${f##*/}
  [ "\$n" -gt 2 ] && echo "\$n \$(sed -n 's/^flags:[[:space:]]*//p' "\$f") \$(readlink /proc/\$PPID/fd/\$n)"
done
echo "\$list" >"$work/child-fds"
cat >/dev/null
printf '\033[2;1HFREMDTEXT-SOFORT' >/dev/tty
sleep 0.5
printf '\033[2;1HFREMDTEXT-SPAETER' >/dev/tty
sleep 0.3
exit 0
SCRIPT
chmod +x "$script"

"$bin" setup --data "$data" --owner "Testfirma Nord" --no-password --printer "command $script" \
  >/dev/null || fail "setup failed"
run_program
tm send-keys -t e2e x
wait_for "Lohnabrechnung drucken"
tm send-keys -t e2e K l
wait_for "Beginn Drucken"
tm send-keys -t e2e Enter
for _ in $(seq 100); do
  [ -s "$work/child-fds" ] && break
  sleep 0.1
done
[ -s "$work/child-fds" ] || fail "the printer command did not run"
# Both texts were on the terminal while the command ran; after it they are not.
sleep 1.5
wait_gone "FREMDTEXT"
tm capture-pane -p -J -t e2e | sed -n 2p | grep -q "^ Vendrax V" ||
  fail "row 2 is not the program's own"
tm kill-server 2>/dev/null

# Beside its input, output and error (the latter two here the listing's
# file) only the shell's own copy of the script: nothing of the program's
# (the same open file as one of the program's descriptors), no terminal,
# nothing of the data directory.
grep -q '^2 pipe:' "$work/child-fds" || fail "the printer command's descriptors were not listed"
while read -r n target; do
  [ "$n" -le 2 ] && continue
  [ "$target" = "$script" ] && continue
  case $target in
    /dev/pts/* | /dev/tty* | "$data"*) fail "the printer command had descriptor $n: $target" ;;
  esac
  if cut -d' ' -f3- "$work/parent-fds" | grep -qxF -- "$target"; then
    fail "the printer command inherited descriptor $n: $target"
  fi
done <"$work/child-fds"
# O_CLOEXEC is 02000000 in the flags (octal) of /proc/PID/fdinfo.
while read -r n flags target; do
  [ $((0$flags & 02000000)) -ne 0 ] || fail "descriptor $n ($target) of the program is not close-on-exec"
done <"$work/parent-fds"
[ -s "$work/parent-fds" ] || fail "the program's descriptors were not listed"
echo "OK"
