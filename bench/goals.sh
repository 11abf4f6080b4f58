#!/usr/bin/env bash
# The cost goals of the sub-commands beside their references, measured in
# the same run: wall seconds (median of RUNS) and peak memory of the
# process, and the ratio to the reference.
#   bench/goals.sh [path/to/vendrax] [clients]
# clients (default 99) sets the size of the export directory: clients x 99
# employees x 12 stored months.
set -euo pipefail

vendrax=$(realpath "${1:-build/src/commands/vendrax}")
clients=${2:-99}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median wall seconds and the largest peak KiB of runs of a command.
measure() {
  local times=() peak=0 line
  for _ in $(seq "$runs"); do
    if [[ -n ${PREPARE:-} ]]; then eval "$PREPARE"; fi
    local start=$EPOCHREALTIME
    /usr/bin/time -o "$work/time" -f '%M' "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    line=$(tail -1 "$work/time")
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
    ((line > peak)) && peak=$line
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" "$peak"
}

row() {  # figure, command seconds/KiB, reference label, reference seconds, goal
  local ratio
  ratio=$(awk -v a="$2" -v b="$5" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')
  printf '| %s | %s s, %s MiB | %s: %s s | %s× | %s |\n' "$1" "$2" \
    "$(awk -v k="$3" 'BEGIN { printf "%.1f", k / 1024 }')" "$4" "$5" "$ratio" "$6"
}

echo "| figure | measured | reference | ratio | goal |"
echo "|---|---|---|---|---|"

# A directory of clients x 99 employees, each with twelve stored months.
data=$work/data
mkdir -p "$data"
"$vendrax" demo --data "$data" >/dev/null
python3 - "$data" "$clients" <<'EOF'
import os, sys
data, clients = sys.argv[1], int(sys.argv[2])
employees = open(os.path.join(data, "1arbne.dat"), "rb").read()
record = employees[:634]
slot = lambda text: text.ljust(20).encode()
year = bytearray(b" " * 12000)
for month in range(12):
    for item, text in ((1, " 160"), (4, " 3000"), (30, " 412.5"), (39, " 2438"), (44, " 1")):
        at = (item - 1) * 240 + month * 20
        year[at:at + 20] = slot(text)
for c in range(1, clients + 1):
    open(os.path.join(data, f"{c}arbne.dat"), "wb").write(record * 99)
    for e in range(1, 100):
        digits = f"{c}{e}" if c <= 9 else f"{c:02d}{e:02d}"
        open(os.path.join(data, f"Ja93{digits}.dat"), "wb").write(year)
EOF
# The files the export reads: the year files of 1993 and the employee files.
read_files=$(cd "$data" && ls -f | grep -Ei '^(ja93.*|[0-9]+arbne)\.dat$' | sed "s|^|$data/|")
printf '%s\n' $read_files >"$work/files"
read -r cat_s _ < <(measure sh -c "xargs cat <'$work/files' >/dev/null")
read -r csv_s csv_k < <(measure "$vendrax" export --year 1993 --data "$data")
read -r json_s json_k < <(measure "$vendrax" export --year 1993 --data "$data" --format json)
rows=$("$vendrax" export --year 1993 --data "$data" | wc -l)
row "export csv, $clients clients × 99 × 12 ($((rows - 1)) rows)" "$csv_s" "$csv_k" "cat of its files" "$cat_s" "≤ 4×, ≤ 64 MB"
row "export json" "$json_s" "$json_k" "cat of its files" "$cat_s" "≤ 4×, ≤ 64 MB"

# Start-up to the help text (no terminal): the loader's share.
demo=$work/demo
mkdir -p "$demo"
"$vendrax" demo --data "$demo" >/dev/null
read -r cat_demo _ < <(measure sh -c "cat '$demo'/* >/dev/null")
read -r help_s help_k < <(measure "$vendrax" --help)
row "start-up (--help), $(ldd "$vendrax" | wc -l) shared libraries" "$help_s" "$help_k" "cat of the demo" "$cat_demo" "≤ 1.5×"

# 10,000 cases of the wage tax: the table against one single case.
{
  printf 'period\twage\tclass\tchildren\tchurch\n'
  for i in $(seq 10000); do printf '2\t%d\t%d\t%d\t9\n' $((100000 + i * 97)) $((i % 7)) $((i % 3)); done
} >"$work/wagetax.tsv"
read -r one_s _ < <(measure "$vendrax" wagetax --period 2 --wage 300000 --class 1)
read -r table_s table_k < <(measure "$vendrax" wagetax --table "$work/wagetax.tsv")
row "wagetax --table, 10,000 cases" "$table_s" "$table_k" "one single case" "$one_s" "< 1 s"
{
  printf 'client\temployee\tmonth\thours\n'
  for i in $(seq 10000); do printf '1\t%d\t%d\t%d\n' $((i % 5 + 1)) $((i % 12 + 1)) $((100 + i % 80)); done
} >"$work/compute.tsv"
read -r one_c _ < <(measure "$vendrax" compute --data "$demo" --client 1 --employee 1 --month 3)
read -r ctable_s ctable_k < <(measure "$vendrax" compute --data "$demo" --table "$work/compute.tsv")
row "compute --table, 10,000 cases" "$ctable_s" "$ctable_k" "one single case" "$one_c" "< 1 s"

# A restore of 20,000 files against tar -xzf of the same archive.
python3 - "$work/files.tar.gz" <<'EOF'
import io, sys, tarfile, time
with tarfile.open(sys.argv[1], "w:gz", format=tarfile.USTAR_FORMAT) as tar:
    for n in range(20000):
        data = (b"%05d " % n) * 40
        info = tarfile.TarInfo("F%05d.TXT" % n)
        info.size, info.mtime, info.mode = len(data), time.time(), 0o600
        tar.addfile(info, io.BytesIO(data))
EOF
fresh='rm -rf "$work/out" && mkdir "$work/out"'
read -r tar_s _ < <(PREPARE=$fresh measure tar -xzf "$work/files.tar.gz" -C "$work/out")
read -r restore_s restore_k < <(PREPARE=$fresh measure "$vendrax" restore "$work/files.tar.gz" --data "$work/out")
row "restore of 20,000 files" "$restore_s" "$restore_k" "tar -xzf" "$tar_s" "≤ 1.5×"

# The viewer: time to its first screen (the status line shown) and peak
# memory, on a pseudo terminal, for a 64 KiB printout and the largest files.
cat >"$work/view.py" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time
vendrax, file = sys.argv[1], sys.argv[2]
start = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.execv(vendrax, [vendrax, "view", file])
os.set_blocking(fd, False)
seen, first = b"", None
while first is None and time.monotonic() - start < 30:
    select.select([fd], [], [], 1)
    try:
        seen += os.read(fd, 65536)
    except (BlockingIOError, OSError):
        pass
    if b"Esc = Zur" in seen:
        first = time.monotonic() - start
os.write(fd, b"\x1b")
_, status, usage = os.wait4(pid, 0)
print("%.4f %d" % (first or -1, usage.ru_maxrss))
PY
view_first() {  # median first-screen seconds and peak KiB of the viewer
  local times=() peak=0 line
  for _ in $(seq "$runs"); do
    line=$(python3 "$work/view.py" "$vendrax" "$1")
    times+=("${line% *}")
    ((${line#* } > peak)) && peak=${line#* }
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" "$peak"
}
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
line = b"Lohnkonto 1993  Beispiel, Karl  Gehalt 3000,00  Lohnsteuer 412,50\r\n"
open(f"{work}/64k.prn", "wb").write((line * (65536 // len(line) + 1))[:65536])
open(f"{work}/10m.prn", "wb").write((line * (10_000_000 // len(line) + 1))[:10_000_000])
open(f"{work}/lf.prn", "wb").write(b"\n" * (16 << 20))
open(f"{work}/crlf.prn", "wb").write(b"\r\n" * (4 << 20))
PY
read -r v64_s _ < <(view_first "$work/64k.prn")
for f in 10m lf crlf; do
  read -r v_s v_k < <(view_first "$work/$f.prn")
  case $f in
    10m) what="view first screen, 10 MB printout" ;;
    lf) what="view, 16 MiB of line feeds" ;;
    crlf) what="view, 8 MiB of CR LF" ;;
  esac
  row "$what" "$v_s" "$v_k" "first screen of 64 KiB" "$v64_s" "≤ 2×, ≤ 96 MB"
done
