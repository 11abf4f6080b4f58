#!/bin/bash
# The order in which the real binary's restore reaches the disk, read from
# the system calls: the new files flushed, then the journal flushed and
# renamed into place, the directory flushed, only then the renames of the
# data files, the directory flushed again, and the journal removed last.
# A kill or a power cut at any point then leaves the old set or the new.
set -uo pipefail

bin=$1
command -v strace >/dev/null || { echo "no strace: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "---- trace ----"
  cat "$work/trace"
  exit 1
}

mkdir "$work/src" "$work/data" "$work/safe"
for n in 1 2 3; do echo "neu $n" >"$work/src/JA9310$n.DAT"; done
tar -czf "$work/a.tar.gz" -C "$work/src" .
for n in 1 2 3; do echo "alt $n" >"$work/data/JA9310$n.DAT"; done
echo "drive_a = $work/safe" >"$work/data/vendrax.cfg"
strace -f -qq -y -e trace=fsync,syncfs,rename,renameat,renameat2,unlink,unlinkat \
  -o "$work/trace" "$bin" restore "$work/a.tar.gz" --data "$work/data" --replace >/dev/null 2>&1 ||
  fail "restore failed"
for n in 1 2 3; do
  [ "$(cat "$work/data/JA9310$n.DAT")" = "neu $n" ] || fail "JA9310$n.DAT not restored"
done

# One word a line for each step that counts, in the order of the trace.
data=$(realpath "$work/data")
steps=$(awk -v d="$data" '
  index($0, d) == 0 { next }
  /syncfs\(/ { print "files-flushed"; next }
  /fsync\(/ && index($0, "<" d ">") { print "dir-flushed"; next }
  /fsync\(/ && /\.vendrax-/ { print "temp-flushed"; next }
  /rename/ && /\.vendrax-journal"/ { print "journal-in-place"; next }
  /rename/ && /JA9310/ { print "renamed"; next }
  /unlink/ && /\.vendrax-journal"/ { print "journal-removed"; next }
' "$work/trace" | uniq | tr '\n' ' ')
expected="files-flushed temp-flushed journal-in-place dir-flushed renamed dir-flushed journal-removed dir-flushed "
[ "$steps" = "$expected" ] || fail "steps: $steps
expected: $expected"
echo "ok: $steps"
