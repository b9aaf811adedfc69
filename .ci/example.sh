#!/usr/bin/env bash
# run-example.sh as a newcomer meets it: in a fresh clone of the committed
# tree, started from another folder, with the example's answers piped in. It
# must build the program alone (no test program), show the build's progress,
# and design the example in the clone's scratch/ folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/example_answers.sh

fail() { echo "example: $1" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone -q "$PWD" "$work/clone"
mkdir "$work/elsewhere"
example_answers > "$work/answers"

status=0
(cd "$work/elsewhere" && ../clone/run-example.sh < "$work/answers" > "$work/output" 2> "$work/errors") ||
  status=$?
[ "$status" -eq 0 ] || { cat "$work/errors" >&2; fail "run-example.sh ended with status $status"; }
grep -q 'Built target stormsewer$' "$work/output" || fail "run-example.sh showed no build progress"
[ ! -e "$work/clone/build/tests/e2e_tests" ] || fail "run-example.sh built the tests too"
scratch="$work/clone/scratch"
ls "$scratch"/line_from_*_to_*.txt > /dev/null 2>&1 || fail "the run wrote no report in scratch/"
copies=("$scratch"/input_system_from_*_to_*.dat)
[ -e "${copies[0]}" ] || fail "the run wrote no copy of input_system.dat in scratch/"
cmp -s "$work/clone/data/input_system.dat" "${copies[0]}" || fail "${copies[0]} is not a byte copy"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "run-example.sh wrote into the folder it was started from"
echo "example: a fresh clone ran run-example.sh from another folder"
