#!/bin/bash
# scripts/run-tests on small ctest trees, with a format check that passes or
# fails on demand: the last line is the verdict "N passed, N failed,
# N skipped", and the status fails when a test or the format check failed or
# no test ran; a skipped test (status 77) counts as skipped, not passed.
set -uo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# A copy of the script in a tree of its own, where scripts/check-format
# passes unless $work/repo/format-fails exists.
mkdir -p "$work/repo/scripts"
cp "$script" "$work/repo/scripts/run-tests"
cat >"$work/repo/scripts/check-format" <<'STUB'
#!/bin/sh
[ ! -e "$(dirname "$0")/../format-fails" ]
STUB
chmod +x "$work/repo/scripts/check-format"

# A build tree whose tests are the given commands (true or false, or skip
# for a test that reports itself skipped).
tree() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  : >"$dir/CTestTestfile.cmake"
  local n=0
  for command in "$@"; do
    n=$((n + 1))
    if [ "$command" = skip ]; then
      echo "add_test(t$n sh -c \"exit 77\")" >>"$dir/CTestTestfile.cmake"
      echo "set_tests_properties(t$n PROPERTIES SKIP_RETURN_CODE 77)" >>"$dir/CTestTestfile.cmake"
    else
      echo "add_test(t$n \"$command\")" >>"$dir/CTestTestfile.cmake"
    fi
  done
  echo "$dir"
}

# what | tests | format check fails | options | verdict | status
check() {
  local what=$1 tests=$2 format=$3 options=$4 verdict=$5 expected=$6
  # shellcheck disable=SC2086
  local dir
  dir=$(tree "$what" $tests)
  rm -f "$work/repo/format-fails"
  [ "$format" = yes ] && touch "$work/repo/format-fails"
  # shellcheck disable=SC2086
  out=$("$work/repo/scripts/run-tests" $options "$dir" 2>&1)
  status=$?
  last=$(echo "$out" | tail -n 1)
  [ "$last" = "$verdict" ] || fail "$what: last line \"$last\", not \"$verdict\": $out"
  if [ "$expected" = ok ]; then
    [ "$status" -eq 0 ] || fail "$what: status $status: $out"
  else
    [ "$status" -ne 0 ] || fail "$what: status 0 although something failed: $out"
  fi
}

check all-pass "true true" no --format "3 passed, 0 failed, 0 skipped" ok
check no-format "true true" no "" "2 passed, 0 failed, 0 skipped" ok
check one-fails "true false true" no --format "3 passed, 1 failed, 0 skipped" fail
check format-fails "true" yes --format "1 passed, 1 failed, 0 skipped" fail
check nothing-ran "" no --format "1 passed, 1 failed, 0 skipped" fail
check nothing-ran-plain "" no "" "0 passed, 1 failed, 0 skipped" fail
check one-skipped "true skip true" no --format "3 passed, 0 failed, 1 skipped" ok
check skipped-and-failed "skip false skip" no "" "0 passed, 1 failed, 2 skipped" fail
echo "PASS"
