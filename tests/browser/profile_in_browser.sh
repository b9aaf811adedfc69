#!/usr/bin/env bash
# The profile drawing as other programs see it. "xml": the drawings of the
# shipped example, of a one-line system and of two generated 200-line
# systems, each with and without ground levels, parse as XML and hold one
# element per line, drawn to scale, and with levels the ground and the
# manholes. "browser": headless Chromium renders each, and the pictures
# (kept in OUT for looking at) have the drawing's size and are not blank.
# Usage: profile_in_browser.sh xml|browser PROGRAM GENERATOR SOURCE_DIR OUT
set -euo pipefail
check="$1" binary="$2" generator="$3" source_dir="$4" out="$5"

command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
if [ "$check" = browser ]; then
  browser="$(command -v chromium || command -v chromium-browser || true)"
  [ -n "$browser" ] || { echo "chromium is not installed: skipped"; exit 77; }
fi
helper="$source_dir/tests/browser/picture_checks.py"
rm -rf "$out"
mkdir -p "$out"

# The shipped example, designed at fixed speed, without and with its ground
# levels, and a system of one line.
mkdir "$out/example" "$out/example_levels" "$out/one_line"
cp "$source_dir/data/input_system.dat" "$source_dir/data/circular_duct.dat" "$out/example/"
(cd "$out/example" &&
  "$binary" --csv --plot < "$source_dir/tests/e2e/answers/example_mode1.txt" > console.txt)
cp "$source_dir/data/input_system.dat" "$source_dir/data/circular_duct.dat" \
  "$source_dir/data/ground_levels.csv" "$out/example_levels/"
(cd "$out/example_levels" && "$binary" --levels ground_levels.csv --csv --plot \
  < "$source_dir/tests/e2e/answers/example_mode1.txt" > console.txt)
cp "$source_dir/data/circular_duct.dat" "$out/one_line/"
printf '%s\r\n' "One line" "the smallest system" "80, KS" "40, a" "0.5, n" "0, variability" \
  "40, v0" "1e30, MIN" "1, N" "Lines" "A1, first line" "10000, surface" "100, length" \
  "0.5, phi" "0, kind" > "$out/one_line/input_system.dat"
(cd "$out/one_line" && printf '\n\n1\n\n1\n\n1\n1\n\n\n' | "$binary" --csv --plot > console.txt)
# Two made-up systems of 200 lines: branches of 6 lines then main lines, and
# one branch of 150 lines then main lines.
"$generator" 200 6 "$out/generated_branches.svg"
"$generator" 200 1000 "$out/generated_long_branch.svg"
"$generator" 200 6 "$out/generated_branches_levels.svg" levels
"$generator" 200 1000 "$out/generated_long_branch_levels.svg" levels

# The README shows this drawing and these rows: they must be what the
# program makes.
cmp "$source_dir/docs/profile_of_the_example.svg" "$out/example/line_from_A1_to_M2.svg" ||
  { echo "FAIL: docs/profile_of_the_example.svg is not the drawing the program makes now"; exit 1; }
cmp "$source_dir/docs/profile_of_the_example_with_levels.svg" \
  "$out/example_levels/line_from_A1_to_M2.svg" ||
  { echo "FAIL: docs/profile_of_the_example_with_levels.svg is not the drawing the program makes now"
    exit 1; }
grep -E '^  (label|[A-Z][0-9]),' "$source_dir/README.md" | sed 's/^  //' | while IFS= read -r row; do
  grep -qxF "$row"$'\r' "$out/example/line_from_A1_to_M2.csv" ||
    { echo "FAIL: the README's CSV row '$row' is not in the table the program makes"; exit 1; }
done

drawings=(
  "$out/example/line_from_A1_to_M2.svg 8 $out/example/line_from_A1_to_M2.csv"
  "$out/example_levels/line_from_A1_to_M2.svg 8 $out/example_levels/line_from_A1_to_M2.csv levels"
  "$out/one_line/line_from_A1_to_A1.svg 1 $out/one_line/line_from_A1_to_A1.csv"
  "$out/generated_branches.svg 200"
  "$out/generated_long_branch.svg 200"
  "$out/generated_branches_levels.svg 200 levels"
  "$out/generated_long_branch_levels.svg 200 levels"
)
for drawing in "${drawings[@]}"; do
  set -- $drawing
  levels=()
  [ "${!#}" = levels ] && levels=(levels)
  size="$(python3 "$helper" svg "$@")"
  echo "$1: well-formed, $2 lines, $size ${levels[*]}"
  [ "$check" = browser ] || continue

  read -r width height <<< "$size"
  picture="${1%.svg}.png"
  profile="$(mktemp -d)"
  sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # Chromium refuses root otherwise
  timeout 120 "$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --hide-scrollbars "${sandbox[@]}" \
    --user-data-dir="$profile" --screenshot="$picture" --window-size="$width,$height" \
    "file://$1" > "$profile.log" 2>&1 || { cat "$profile.log"; rm -rf "$profile" "$profile.log"; exit 1; }
  rm -rf "$profile" "$profile.log"
  python3 "$helper" png "$picture" "$width" "$height" "${levels[@]}"
done
