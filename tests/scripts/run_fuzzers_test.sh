#!/bin/bash
# scripts/run-fuzzers on a tree of stand-in fuzz targets: one that finds
# nothing and one that writes a crash input where libFuzzer would and fails.
# The script fails, names the finding and prints the input in hex and base64;
# the committed seeds are only read.
set -uo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$work/repo/scripts" "$work/repo/tests/fuzz/corpus/quiet" "$work/build/tests/fuzz"
cp "$script" "$work/repo/scripts/run-fuzzers"
printf 'seed' >"$work/repo/tests/fuzz/corpus/quiet/a"
# A stand-in target: its options, then the output and the seed directory.
cat >"$work/build/tests/fuzz/quiet_fuzz" <<'STUB'
#!/bin/bash
echo "stat::number_of_executed_units: 7"
STUB
cat >"$work/build/tests/fuzz/broken_fuzz" <<'STUB'
#!/bin/bash
for a in "$@"; do
  case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=} ;; esac
done
printf '\x01AB\xff' >"${prefix}crash-1234"
echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"
exit 1
STUB
chmod +x "$work/build/tests/fuzz/"*_fuzz

out=$("$work/repo/scripts/run-fuzzers" --seconds 1 --jobs 2 "$work/build" quiet 2>&1) ||
  fail "a run without a finding failed: $out"
echo "$out" | grep -q "quiet: 7 inputs in 1 s, no finding (1 seeds)" || fail "no summary: $out"

out=$("$work/repo/scripts/run-fuzzers" --seconds 1 --jobs 2 "$work/build" 2>&1) &&
  fail "a crash was not a failure: $out"
for text in "broken: FINDING" "heap-buffer-overflow" "crash-1234 (4 bytes)" " 01 41 42 ff" \
  "$(printf '\x01AB\xff' | base64)" "quiet: 7 inputs"; do
  echo "$out" | grep -qF -- "$text" || fail "the report lacks \"$text\": $out"
done
[ "$(ls "$work/repo/tests/fuzz/corpus/quiet")" = a ] || fail "the seeds changed"
echo "PASS"
