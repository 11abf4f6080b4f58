#!/bin/bash
# The manual page of the build tree against the program: the version it
# names, every sub-command and option the program's usage texts name and no
# other option, and no warning from man.
set -uo pipefail

bin=$1
page=$2

fail() {
  echo "FAIL: $*"
  exit 1
}

[ -f "$page" ] || fail "no manual page $page"
version=$("$bin" --version | sed -E 's/^Vendrax //')
grep -q "^\.TH VENDRAX 1 .* \"Vendrax $version\" " "$page" || fail "the page does not name version $version: $(head -n 1 "$page")"

# The usage texts: the program's help and each sub-command's own.
usage=$("$bin" --help)
help=$usage
commands=$(echo "$usage" | grep -oE '^ +vendrax [a-z]+' | awk '{print $2}' | sort -u)
for command in $commands; do
  # Each one answers for itself, and --help after it is the program's help.
  reply=$("$bin" "$command" --no-such-option 2>&1)
  [[ "$reply" == "vendrax $command: "* ]] || fail "vendrax $command does not answer: $reply"
  [ "$("$bin" "$command" --help)" = "$help" ] || fail "vendrax $command --help is not the help"
  usage+=$'\n'$reply
  grep -q "^\.B $command\$" "$page" || fail "the sub-command $command is not described"
done
for option in $(echo "$usage" | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u); do
  [ "$option" = --no-such-option ] && continue
  grep -qF -- "${option//-/\\-}" "$page" || fail "the option $option is not in the page"
done
# And the page names no option the program does not know.
for option in $(sed 's/\\-/-/g' "$page" | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u); do
  # A here-string, not a pipe: grep -q stops reading at its first match, and
  # with pipefail the writer's SIGPIPE would count as a failure.
  grep -qwF -- "$option" <<<"$usage" || fail "the page names $option, which no usage text knows"
done

if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns: $warnings"
else
  echo "man is not installed: the page's markup is not checked"
fi
echo "PASS"
