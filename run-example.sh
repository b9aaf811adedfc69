#!/usr/bin/env bash
# Builds the program and starts it on the shipped example system, in a
# scratch folder so that the shipped files are never overwritten by a run.
# It may be started from any folder. Only the program is built (not the
# tests), with the build's progress shown; the tests are built and run by
# `cmake --workflow --preset default`.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The presets are found in the current folder.
cd "$here"
echo "run-example: configuring build/"
cmake --preset default > /dev/null
echo "run-example: building build/stormsewer"
cmake --build --preset default --target stormsewer
scratch="$here/scratch"
mkdir -p "$scratch"
cp data/input_system.dat data/circular_duct.dat "$scratch/"
echo "run-example: running build/stormsewer in scratch/"
cd "$scratch"
exec "$here/build/stormsewer"
