#!/usr/bin/env bash
# Builds the program and starts it on the shipped example system, in a
# scratch folder so that the shipped files are never overwritten by a run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmake --preset default -S "$here" >/dev/null
cmake --build --preset default >/dev/null
scratch="$here/scratch"
mkdir -p "$scratch"
cp "$here/data/input_system.dat" "$here/data/circular_duct.dat" "$scratch/"
cd "$scratch"
exec "$here/build/stormsewer"
