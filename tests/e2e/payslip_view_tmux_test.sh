#!/bin/bash
# The payslip at its confirmation in tmux: F3 shows it in the viewer, Esc
# comes back to the question, "N" leaves the PDF marked as rejected, and
# "vendrax view" opens a raw print file.
set -uo pipefail

bin=$1
. "$(dirname "$0")/tmux_lib.sh"

"$bin" demo --data "$data" >/dev/null || fail "demo failed"
run_program
tm send-keys -t e2e x
wait_for "Lohnabrechnung drucken"
tm send-keys -t e2e Enter
wait_for "Bisher erfaßte Arbeitnehmer"
tm send-keys -t e2e 1 Enter
wait_for "Abrechnungs-Monat"
tm send-keys -t e2e Enter
wait_for "Lohnabrechnung für Monat :März"
tm send-keys -t e2e 160 Enter 12 Enter Enter Enter Enter
wait_for "Ihre Wahl:"
tm send-keys -t e2e d Enter
wait_for "Anzahl Ausdrucke"
tm send-keys -t e2e Enter
wait_for "Ausdruck in Ordnung ?"
wait_for "F3=Ansicht"
tm send-keys -t e2e F3
wait_for "L o h n a b r e c h n u n g"
wait_for "Seite 1 von 1"
tm send-keys -t e2e Escape
wait_for "Ausdruck in Ordnung ?"
tm send-keys -t e2e n
wait_for "Ihre Wahl:"
tm send-keys -t e2e Escape
wait_for "Verworfen: Druck/"
tm send-keys -t e2e Escape
sleep 0.5
end_program

ls "$data"/Druck/*_Lohnabrechnung_??_*_verworfen.pdf >/dev/null 2>&1 || fail "no rejected payslip in Druck"
[ -z "$(ls "$data"/Druck/*_Lohnabrechnung_* 2>/dev/null | grep -v '_verworfen\.pdf$')" ] || fail "a rejected payslip kept its plain name"
[ ! -e "$data/Ja9311.dat" ] || fail "the rejected month was stored"

# A raw print file in the viewer.
printf '\x12Kopfzeile\r\n\x0fschmal\r\n\x0cZweite Seite\r\n' >"$work/druck.prn"
server=2
tm new-session -d -s e2e -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 $bin view $work/druck.prn; echo ENDE; sleep 30" ||
  fail "tmux did not start"
wait_for "Kopfzeile"
wait_for "Seite 1 von 2"
tm send-keys -t e2e C-PageDown
wait_for "Seite 2 von 2"
tm send-keys -t e2e Escape
wait_for "ENDE"
echo "OK"
