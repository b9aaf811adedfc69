#!/usr/bin/env bash
# Runs the program in a real terminal (tmux), answers its prompts with keys
# and reads the screen: clears where the run clears, "? " after the prompts
# of the question form, typed answers echoed and editable with Backspace,
# exit status 0.
set -euo pipefail
binary="$1"
source_dir="$2"
# Without tmux the test is skipped (CI installs it).
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }

folder="$(mktemp -d)"
server="stormsewer-terminal-$$"
cleanup() { tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$folder"; }
trap cleanup EXIT

cp "$source_dir/data/circular_duct.dat" "$folder/"
printf '%s\r\n' "Terminal test" "second title" "80, KS" "40, a" "0.5, n" "0, variability" \
  "40, v0" "1e30, MIN" "1, N" "Lines" "A1, first line" "10000, surface" "100, length" \
  "0.5, phi" "0, kind" > "$folder/input_system.dat"

tmux -L "$server" new-session -d -x 100 -y 45 \
  "cd '$folder' && '$binary'; echo \"EXIT=\$?\" > '$folder/exit'; sleep 60"

screen() { tmux -L "$server" capture-pane -p; }
fail() { echo "FAIL: $1"; echo "----- screen -----"; screen; exit 1; }
# Waits until the screen shows the pattern (a fixed string), for 10 seconds.
# The pane drops blanks at the end of a line, so a prompt that ends the
# screen is matched without the blank of its "? ".
wait_for() {
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
keys() { tmux -L "$server" send-keys "$@"; }
last_line() { screen | sed '/^[[:space:]]*$/d' | tail -n 1; }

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
echo "terminal session passed"
