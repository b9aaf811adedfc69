#!/usr/bin/env bash
# The Windows program: installs the MinGW-w64 cross compiler and Wine when
# they are missing, builds the windows preset (build-windows/) and runs its
# tests under Wine, among them the end-to-end scenarios of the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."

have_wine() {
  command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || command -v wine >/dev/null
}

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
# The 64-bit Wine alone runs a 64-bit program: no i386 architecture needed.
have_wine || need+=(wine64)
[ -e /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# The end-to-end scenarios are driven by the Linux build's test program.
[ -e build/CMakeCache.txt ] || cmake --preset default
cmake --build --preset default --target e2e_tests

# A shard that fails is run once more (the windows test preset): Wine's own
# start-up now and then fails a run of the program outright, in a few
# milliseconds and without a word, under the load of eight shards at once.
cmake --workflow --preset windows
