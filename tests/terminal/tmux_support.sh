# Shared by the terminal scenarios (sourced): their start, a one-line system
# in their folder, and reading and typing at the tmux pane of `target` (the
# server's current pane when empty).

# Skips the scenario where tmux is missing (CI installs it); else makes its
# scratch `folder` and names its own tmux `server` after $1, both gone when
# the scenario exits.
begin_terminal_scenario() {
  command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
  folder="$(mktemp -d)"
  server="stormsewer-$1-$$"
  trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT
}

# The shipped duct table and a system of one EXT line, titled $1.
write_one_line_system() {
  cp "$source_dir/data/circular_duct.dat" "$folder/"
  printf '%s\r\n' "$1" "second title" "80, KS" "40, a" "0.5, n" "0, variability" \
    "40, v0" "1e30, MIN" "1, N" "Lines" "A1, first line" "10000, surface" "100, length" \
    "0.5, phi" "0, kind" > "$folder/input_system.dat"
}

target_option() { if [ -n "${target:-}" ]; then printf '%s\n' -t "$target"; fi; }
screen() { tmux -L "$server" capture-pane -p $(target_option); }
fail() { echo "FAIL: $1"; echo "----- screen -----"; screen; exit 1; }
# Waits until the screen shows the pattern (a fixed string), for 30 seconds
# (a loaded machine may be slow to draw).
# The pane drops blanks at the end of a line, so a prompt that ends the
# screen is matched without the blank of its "? ".
wait_for() {
  for _ in $(seq 1 300); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
keys() { tmux -L "$server" send-keys $(target_option) "$@"; }
