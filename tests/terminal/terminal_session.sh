#!/usr/bin/env bash
# Runs the program in a real terminal (tmux), answers its prompts with keys
# and reads the screen: clears where the run clears, "? " after the prompts
# of the question form, typed answers echoed and editable with Backspace,
# exit status 0. Then a recorded session (a refused menu answer and lines
# of two numbers, refused at once, are not kept), its replay through the plain program, and a session resumed from the
# first answers of the recording with the rest typed.
set -euo pipefail
binary="$1"
source_dir="$2"

source "$(dirname "$0")/tmux_support.sh"
begin_terminal_scenario terminal
write_one_line_system "Terminal test"

tmux -L "$server" new-session -d -s plain -x 100 -y 45 \
  "cd '$folder' && '$binary'; echo \"EXIT=\$?\" > '$folder/exit'; sleep 60"

target=plain  # the session the keys go to and the screen is read from
last_line() { screen | sed '/^[[:space:]]*$/d' | tail -n 1; }
# Waits until the last line of the screen is $1; fails with $2 after 30 s.
wait_for_last_line() {
  for _ in $(seq 1 300); do
    [ "$(last_line)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2"
}

# First pause: the banner and the data block, then "? ".
wait_for "Numbers of lines to design [-]= 1"
wait_for "PROGRAMMING TO DESIGN A STORM SEWER SYSTEM"
[ "$(last_line)" = "? " ] || [ "$(last_line)" = "?" ] || fail "the first pause does not show '? '"
keys Enter
# The screen was cleared before the lines summary.
wait_for "Number of lines compatible with the input file"
screen | grep -qF "PROGRAMMING TO DESIGN" && fail "the banner is still on the screen after the clear"
keys Enter
# The menu, on a cleared screen, asks in the question form; Backspace edits.
wait_for "   Choose [1,2 or 3]?"
screen | grep -qF "SUMMARY OF LINES INSERTED" && fail "the lines summary was not cleared before the menu"
keys 3
wait_for "   Choose [1,2 or 3]? 3"
keys BSpace 1 Enter
# The line starts on a cleared screen with its heading and the catchment block.
wait_for "  Line from A1"
screen | grep -qF "Check the reference variable" && fail "the menu was not cleared before the line"
keys Enter
wait_for "Fix speed [m/s] = ?"
keys 1
wait_for "Fix speed [m/s] = ? 1"
keys Enter
wait_for "A'       VOP=A'L"
keys Enter
wait_for "Choose D[m]=?"
keys 1 Enter
wait_for "For the line from A1 y/D="
wait_for "Do you want to continue(1) or change the diameter(0)?"
keys 1 Enter
keys Enter
wait_for "Weighted mean of y/D media"
screen | grep -qF "Line from A1" && fail "the screen was not cleared before the summary"
keys Enter
for _ in $(seq 1 100); do [ -e "$folder/exit" ] && break; sleep 0.1; done
[ -e "$folder/exit" ] || fail "the program did not end"
[ "$(cat "$folder/exit")" = "EXIT=0" ] || fail "exit status: $(cat "$folder/exit")"
[ -e "$folder/line_from_A1_to_A1.txt" ] || fail "no report"
# Backspace edited the menu answer: mode 1 wrote the speed heading.
grep -qF "Line dimensioned by fixing the speed in " "$folder/line_from_A1_to_A1.txt" \
  || fail "the menu answer was not 1"

# Starts the program in a folder of its own, on a fresh terminal.
start() {
  local dir="$1"; shift
  mkdir -p "$dir"
  cp "$folder/circular_duct.dat" "$folder/input_system.dat" "$dir/"
  target="$(basename "$dir")"
  tmux -L "$server" new-session -d -s "$target" -x 100 -y 45 \
    "cd '$dir' && '$binary' $*; echo \"EXIT=\$?\" > '$dir/exit'; sleep 60"
}
one_number="Type one number, with a decimal point (1.5, not 1,5)"
# The line A1 from its catchment pause to the end of the run; a speed typed
# with a decimal comma first when $1 is "slip", refused and asked again; the
# warning of a speed below --v-min 2 under the summary, before the last
# pause, when $1 is "slow".
type_line_a1() {
  wait_for "  Line from A1"
  keys Enter
  wait_for "Fix speed [m/s] = ?"
  if [ "${1:-}" = slip ]; then
    keys 1 , 5 Enter
    wait_for "$one_number"
    wait_for_last_line "Fix speed [m/s] = ?" "the speed was not asked again"
  fi
  keys 1 Enter
  wait_for "A'       VOP=A'L"
  keys Enter
  wait_for "Choose D[m]=?"
  keys 1 Enter
  wait_for "Do you want to continue(1) or change the diameter(0)?"
  keys 1 Enter
  keys Enter
  wait_for "Weighted mean of y/D media"
  if [ "${1:-}" = slow ]; then
    wait_for_last_line "?" "the last pause does not follow the warning"
    # The warning (wrapped at the edge of the pane) right under the summary.
    local lines summary warning
    lines="$(screen | sed '/^[[:space:]]*$/d')"
    summary="$(grep -nF "Weighted mean of y/D media" <<< "$lines" | cut -d: -f1)"
    warning="$(grep -nF "stormsewer: warning: line A1: the speed 1.000 m/s is below 2 m/s (--v-min)" \
      <<< "$lines" | cut -d: -f1)"
    [ -n "$warning" ] && [ "$warning" = "$((summary + 1))" ] \
      || fail "the warning does not stand under the summary"
  fi
  keys Enter
}
wait_exit() {
  for _ in $(seq 1 100); do [ -e "$1/exit" ] && break; sleep 0.1; done
  [ "$(cat "$1/exit" 2>/dev/null)" = "EXIT=0" ] || fail "$2: exit status $(cat "$1/exit" 2>/dev/null)"
}
answers=answers_from_A1_to_A1.txt
report=line_from_A1_to_A1.txt
copy=input_system_from_A1_to_A1.dat

recorded="$folder/recorded"
start "$recorded" --record
wait_for "Numbers of lines to design [-]= 1"
keys Enter
wait_for "Number of lines compatible with the input file"
keys Enter
wait_for "   Choose [1,2 or 3]?"
# Two numbers are refused before the menu judges the first.
keys 4 Space 5 Enter
wait_for "$one_number"
wait_for_last_line "   Choose [1,2 or 3]?" "the menu was not asked again"
screen | grep -qF "The answer must be 1, 2 or 3" && fail "the menu judged a line of two numbers"
keys 5 Enter
wait_for "   The answer must be 1, 2 or 3"
keys 1 Enter
type_line_a1 slip
wait_exit "$recorded" "recorded session"
[ "$(cat "$recorded/$answers")" = "$(printf '\n\n1\n\n1\n\n1\n1\n\n\n')" ] \
  || fail "the answers file holds: $(od -c "$recorded/$answers")"

# Piped into the plain program in a copy of the folder: the same design.
replayed="$folder/replayed"
mkdir "$replayed"
cp "$folder/circular_duct.dat" "$folder/input_system.dat" "$replayed/"
(cd "$replayed" && "$binary" < "$recorded/$answers" > /dev/null) || fail "the replay failed"
cmp -s "$recorded/$report" "$replayed/$report" || fail "the replay made another report"
cmp -s "$recorded/$copy" "$replayed/$copy" || fail "the replay made another copy"
[ -e "$replayed/$answers" ] && fail "the plain program kept its answers"

# Resumed after the first three answers (two pauses and the menu): nothing is
# asked before the line's first pause; the rest is typed. A limit of the
# design warns and changes none of the files.
resumed="$folder/resumed"
mkdir -p "$resumed"
head -n 3 "$recorded/$answers" > "$resumed/$answers"
start "$resumed" --resume "$answers" --v-min 2
wait_for "  Line from A1"
screen | grep -qF "Choose [1,2 or 3]" && fail "the menu answered from the file was shown"
type_line_a1 slow
wait_exit "$resumed" "resumed session"
for file in "$report" "$copy" "$answers"; do
  cmp -s "$recorded/$file" "$resumed/$file" || fail "the resumed session made another $file"
done
echo "terminal session passed"
