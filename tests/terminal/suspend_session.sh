#!/usr/bin/env bash
# The program stopped with Ctrl-Z at a question and brought back with fg in
# an interactive shell (tmux): the answer typed afterwards is echoed once, as
# before the stop, and the run goes on to the end.
set -euo pipefail
binary="$1"
source_dir="$2"

source "$(dirname "$0")/tmux_support.sh"
begin_terminal_scenario suspend
write_one_line_system "Suspend test"

# An interactive shell, so that Ctrl-Z stops the program and fg continues it.
tmux -L "$server" new-session -d -x 100 -y 45 -c "$folder" "bash --norc --noprofile -i"

keys "PS1='$ '; ( '$binary'; echo \"EXIT=\$?\" > '$folder/exit' )" Enter
wait_for "Numbers of lines to design [-]= 1"
keys Enter
wait_for "Number of lines compatible with the input file"
keys Enter
wait_for "   Choose [1,2 or 3]?"
keys 1 Enter
wait_for "  Line from A1"
keys Enter
wait_for "Fix speed [m/s] = ?"

keys C-z
wait_for "Stopped"
keys "fg" Enter
# The shell names the job it continues: its own line editing (also out of
# line mode) is over.
for _ in $(seq 1 100); do
  [ "$(screen | grep -c 'echo "EXIT=' || true)" -ge 2 ] && break
  sleep 0.1
done
# Typing starts once the terminal is out of its line mode again (or after 5
# seconds, when it never is).
tty=$(tmux -L "$server" display -p '#{pane_tty}')
for _ in $(seq 1 50); do
  stty -a -F "$tty" 2>/dev/null | grep -q -- "-icanon" && break
  sleep 0.1
done
keys 7
sleep 0.3
keys Enter
wait_for "A'       VOP=A'L"
# The 7 shows once, on its own line where the typing went on after fg: the
# terminal's own echo (its line mode put back by the shell) would add another.
[ "$(screen | grep -cx "7" || true)" -eq 1 ] || fail "the answer typed after fg was not echoed once"

keys Enter
wait_for "Choose D[m]=?"
keys 1 Enter
wait_for "Do you want to continue(1) or change the diameter(0)?"
keys 1 Enter
keys Enter
wait_for "Weighted mean of y/D media"
keys Enter
for _ in $(seq 1 100); do [ -e "$folder/exit" ] && break; sleep 0.1; done
[ -e "$folder/exit" ] || fail "the program did not end"
[ "$(cat "$folder/exit")" = "EXIT=0" ] || fail "exit status: $(cat "$folder/exit")"
grep -qF "Line dimensioned by fixing the speed in  7 m/s" "$folder/line_from_A1_to_A1.txt" \
  || fail "the speed typed after fg was not 7"
echo "suspend session passed"
