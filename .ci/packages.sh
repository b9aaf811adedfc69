#!/usr/bin/env bash
# Builds both packages, the .deb from the Linux build (build/) and the .zip
# from the Windows cross build (build-windows/), and tries each: the .deb is
# checked by lintian (installed when missing; an error or a warning fails),
# installed on this machine, and the installed program designs the shipped
# example in a folder of its own; the .zip is unpacked and its program does the
# same under Wine, from the unpacked folder. In both, the README's links must
# lead to files that came with it.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
# The build folders of the default and windows presets, unless told otherwise.
linux_build="${STORMSEWER_LINUX_BUILD:-build}"
windows_build="${STORMSEWER_WINDOWS_BUILD:-build-windows}"

fail() { echo "packages: $1" >&2; exit 1; }

# Every link of a Markdown file to another file must find it beside the file.
check_links() {
  local doc="$1" target
  while IFS= read -r target; do
    target="${target%%#*}"
    case "$target" in ''|http://*|https://*|mailto:*) continue ;; esac
    [ -e "$(dirname "$doc")/$target" ] || fail "$doc links to $target, which is not there"
  done < <(grep -o '\]([^)]*)' "$doc" | sed 's/^\](//; s/)$//')
}

# Every line of a text for Windows ends with CR LF.
check_crlf() {
  local lines crlf
  lines="$(wc -l < "$1")"
  crlf="$(grep -c $'\r$' "$1" || true)"
  [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "$1: $((lines - crlf)) of $lines lines do not end with CR LF"
}

# Runs one program on the example in the current folder and checks the run:
# exit status 0, a report, and a byte copy of the input file.
design_example() {
  local status=0
  "$@" < "$answers" > console.txt 2> errors.txt || status=$?
  [ "$status" -eq 0 ] || { cat errors.txt >&2; fail "$* ended with status $status in $PWD"; }
  ls line_from_*_to_*.txt > /dev/null 2>&1 || fail "$* wrote no report in $PWD"
  local copies=(input_system_from_*_to_*.dat)
  [ -e "${copies[0]}" ] || fail "$* wrote no copy of input_system.dat in $PWD"
  cmp -s input_system.dat "${copies[0]}" || fail "${copies[0]} is not a byte copy of input_system.dat"
}

scratch="$(mktemp -d)"
answers="$scratch/answers"
installed_here=""
cleanup() {
  if [ -n "$installed_here" ]; then dpkg -r stormsewer > /dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

source .ci/example_answers.sh
example_answers > "$answers"

# The .deb.
[ -e "$linux_build/CMakeCache.txt" ] || cmake --preset default -B "$linux_build"
cmake --build "$linux_build" -j 8
rm -f "$linux_build"/stormsewer_*.deb
(cd "$linux_build" && cpack -G DEB)
debs=("$linux_build"/stormsewer_*.deb)
[ -e "${debs[0]}" ] || fail "cpack made no .deb"
deb="$(realpath "${debs[0]}")"
echo "packages: built $deb"

# lintian: an error or a warning fails; the rest (pedantic and informational
# tags) is shown.
if ! command -v lintian > /dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends lintian
fi
lintian_status=0
lintian --display-info --fail-on error,warning "$deb" 2> "$scratch/lintian-errors" || lintian_status=$?
# As root, lintian only warns of it on standard error; anything else there counts.
grep -v '^running with root privileges is not recommended!$' "$scratch/lintian-errors" >&2 || true
[ "$lintian_status" -eq 0 ] || fail "lintian found errors or warnings in $deb (status $lintian_status)"
echo "packages: lintian found no error and no warning in $deb"

# The .zip.
if [ ! -e "$windows_build/CMakeCache.txt" ]; then
  if [ "$windows_build" = build-windows ]; then
    bash .ci/windows.sh
  else
    cmake --preset windows -B "$windows_build"
  fi
fi
cmake --build "$windows_build" -j 8
rm -f "$windows_build"/stormsewer-*.zip
(cd "$windows_build" && cpack)
zips=("$windows_build"/stormsewer-*-windows-x86_64.zip)
[ -e "${zips[0]}" ] || fail "cpack made no .zip"
zip="$(realpath "${zips[0]}")"
echo "packages: built $zip"

# The .deb, installed, run from another folder (installing needs root: a
# developer without it gets the packages, and the .deb untried).
if [ "$(id -u)" -eq 0 ]; then
  dpkg -s stormsewer > /dev/null 2>&1 || installed_here=yes
  dpkg -i "$deb" > /dev/null
  doc=/usr/share/doc/stormsewer
  for path in /usr/bin/stormsewer /usr/share/stormsewer/circular_duct.dat \
              /usr/share/stormsewer/input_system.dat "$doc/README.md" \
              "$doc/docs/input_formats.md" "$doc/docs/profile_of_the_example.svg" \
              "$doc/copyright" "$doc/changelog.Debian.gz" \
              /usr/share/man/man1/stormsewer.1.gz; do
    [ -e "$path" ] || fail "the .deb did not install $path"
  done
  check_links "$doc/README.md"
  mkdir "$scratch/deb" && cd "$scratch/deb"
  cp /usr/share/stormsewer/*.dat .
  design_example /usr/bin/stormsewer
  echo "packages: the installed .deb designed the example in $PWD"
  cd "$source_dir"
else
  echo "packages: not root, so $deb is not installed and tried"
fi

# The .zip, unpacked, its program run beside its files.
mkdir "$scratch/zip" && cd "$scratch/zip"
cmake -E tar xf "$zip"
folder="$(basename "$zip" .zip)"
for name in stormsewer.exe circular_duct.dat input_system.dat README.md LICENSE.txt \
            docs/input_formats.md docs/profile_of_the_example.svg; do
  [ -e "$folder/$name" ] || fail "$zip holds no $folder/$name"
done
for text in "$folder"/*.md "$folder"/docs/*.md "$folder/LICENSE.txt"; do check_crlf "$text"; done
grep -q $'^## On Windows\r$' "$folder/README.md" || fail "the README of $zip has no Windows section"
check_links "$folder/README.md"
cd "$folder"
design_example /bin/sh "$source_dir/cmake/wine-run.sh" stormsewer.exe
echo "packages: the unpacked .zip designed the example under Wine in $PWD"
echo "packages: done"
