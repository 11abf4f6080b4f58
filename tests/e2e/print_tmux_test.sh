#!/bin/bash
# The lists printed from the real program in tmux: with the default setting
# PDF files in Druck/ whose text is the list, with "file" the raw stream,
# with "device" on a plain file the stream written there.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"

# Menu title letter and item letter; the list's first question ("Beginn
# Drucken") answered with Enter.
start_list() {
  tm send-keys -t e2e x
  wait_for "Lohnabrechnung drucken"
  tm send-keys -t e2e "$1"
  tm send-keys -t e2e "$2"
  wait_for "Beginn Drucken"
  tm send-keys -t e2e Enter
}

# The employee list: its second question answered with the keys given.
employee_list() {
  start_list A l
  wait_for "Karteikarte mitausdrucken"
  tm send-keys -t e2e "$@"
}

# Waits until the file has the same bytes as the other (up to about 10 seconds).
wait_for_same() {
  for _ in $(seq 100); do
    cmp -s "$1" "$2" && return 0
    sleep 0.1
  done
  fail "$1 never got the bytes of $2"
}

"$bin" setup --data "$data" --owner "Testfirma Nord" --no-password >/dev/null || fail "setup failed"
run_program
start_list K l
wait_for "Gedruckt: Druck/"
employee_list Enter
wait_for "Liste-Arbeitnehmer.pdf"
employee_list j Enter
wait_for "Karteikarten-Arbeitnehmer.pdf"
end_program

count=$(ls "$data/Druck"/*.pdf 2>/dev/null | wc -l)
[ "$count" -eq 3 ] || fail "expected 3 PDF files in Druck, found $count"
pdftotext "$(ls "$data"/Druck/*Liste-Kassen.pdf)" - | grep -q "Liste Krankenkassen" || fail "fund list text"
pdftotext "$(ls "$data"/Druck/*Liste-Arbeitnehmer.pdf)" - | grep -q "Num. Name" || fail "employee list text"
# The data directory, its files, the print folder and the documents are
# the owner's alone.
others=$(find "$data" -perm /077)
[ -z "$others" ] || fail "others may use: $others"

"$bin" setup --data "$data" --printer file >/dev/null || fail "setup --printer file"
run_program
start_list K l
wait_for ".prn"
end_program
prn=$(ls "$data"/Druck/*.prn)
head -c 1 "$prn" | od -An -tx1 | grep -q 12 || fail "the raw stream does not start with code 18"
"$bin" print "$prn" --output "$work/wieder.pdf" >/dev/null || fail "vendrax print"
pdftotext "$work/wieder.pdf" - | grep -q "Liste Krankenkassen" || fail "vendrax print text"

: >"$work/lp0"
"$bin" setup --data "$data" --printer "device $work/lp0" >/dev/null || fail "setup --printer device"
run_program
start_list K l
wait_for_same "$work/lp0" "$prn"
end_program

# A printer command that never ends is ended at its time limit
# (printer_timeout, far below the 60 s default here), which brings up the
# printer warning; Esc there gives up with error 24.
"$bin" setup --data "$data" --printer "command /bin/sleep 1000" >/dev/null ||
  fail "setup --printer command"
echo "printer_timeout = 1" >>"$data/vendrax.cfg"
run_program
start_list K l
wait_for "ist nicht ok"
tm send-keys -t e2e Escape
wait_for "Fehlercode: 24"
end_program
echo "OK"
