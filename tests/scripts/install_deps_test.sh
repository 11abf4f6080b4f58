#!/bin/bash
# scripts/install-deps for an ordinary user without sudo: one German line
# naming the missing packages and the apt-get line to run as root, status 2,
# and nothing started. A PATH of stubs stands in for dpkg-query, id and
# apt-get; sudo is not on it.
set -uo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$work/bin"
stub() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
# Every package is installed but jq and tmux.
stub dpkg-query 'for p; do :; done; case "$p" in jq|tmux) exit 1;; esac; printf "install ok installed"'
stub id 'echo 1000'
stub apt-get "touch '$work/apt-get-ran'"
for tool in sh grep touch; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done

out=$(PATH=$work/bin /bin/sh "$script" 2>"$work/err")
status=$?
err=$(cat "$work/err")
[ "$status" -eq 2 ] || fail "status $status, expected 2 ($err)"
[ -z "$out" ] || fail "standard output: $out"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "not one line: $err"
case $err in
  *"Es fehlen die Pakete tmux jq"*"als root"*"apt-get install tmux jq"*) ;;
  *) fail "unexpected message: $err" ;;
esac
[ ! -e "$work/apt-get-ran" ] || fail "apt-get was started"

# With sudo on the PATH, sudo runs apt-get.
stub sudo "touch '$work/sudo-ran'"
PATH=$work/bin /bin/sh "$script" >/dev/null 2>&1 || fail "with sudo: status $?"
[ -e "$work/sudo-ran" ] || fail "sudo was not used"
echo "install-deps: ok"
