#!/usr/bin/env bash
# Hardening: the whole test suite on the AddressSanitizer and UBSan build, then
# each libFuzzer target for about a minute from its committed seed corpus
# (copied first, so the committed corpus stays as it is). Any sanitizer
# finding, crash or hang fails the script; the number of executions of each
# fuzz target is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"

FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
# Every fuzz/fuzz_<name>.cpp is a target, run from its seeds in fuzz/corpus/.
mapfile -t FUZZ_TARGETS < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')

say() { echo "hardening: $*"; }

# A trivial fuzz target links only when clang finds its libFuzzer runtime.
libfuzzer_links() {
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    > "$probe/probe.cpp"
  local status=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
    > /dev/null 2>&1 || status=$?
  rm -rf "$probe"
  return "$status"
}

install_packages() {
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${apt_updated:-}" ]; then
    apt-get update -qq
    apt_updated=yes
  fi
  apt-get install -y -qq "$@"
}

need=()
command -v cmake > /dev/null || need+=(cmake)
command -v g++ > /dev/null || need+=(g++)
command -v clang++ > /dev/null || need+=(clang)
command -v tmux > /dev/null || need+=(tmux)
[ -e /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] || need+=(libgtest-dev)
[ -e /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
if [ ${#need[@]} -gt 0 ]; then install_packages "${need[@]}"; fi
if ! libfuzzer_links; then
  # The runtime of the installed clang's own version (libFuzzer, ASan, UBSan).
  clang_major="$(clang++ -dumpversion | cut -d. -f1)"
  install_packages "libclang-rt-${clang_major}-dev"
  libfuzzer_links || { say "clang++ cannot link a libFuzzer target"; exit 1; }
fi

# The program and every test, built and run with the sanitizers.
cmake --workflow --preset sanitize

# The fuzz targets: a clang build of their own.
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz

failed=()
for target in "${FUZZ_TARGETS[@]}"; do
  work="$(mktemp -d)"
  mkdir "$work/corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp -R "fuzz/corpus/$target/." "$work/corpus/"; fi
  status=0
  (cd "$work" && "$source_dir/build-fuzz/fuzz/$target" corpus \
      -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/" \
      > "$work/log" 2>&1) || status=$?
  runs="$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$work/log" | tail -n 1)"
  if [ "$status" -eq 0 ] && [ -n "$runs" ]; then
    say "$target: ${runs} executions in about ${FUZZ_SECONDS} s, no finding"
    rm -rf "$work"
  else
    say "$target FAILED (status $status) after ${runs:-an unknown number of} executions"
    tail -n 80 "$work/log"
    # What it found is kept for a look, with the log.
    mkdir -p build-fuzz/findings
    cp "$work/log" "build-fuzz/findings/$target.log"
    find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' \
      -o -name 'oom-*' -o -name 'slow-unit-*' \) -exec cp {} build-fuzz/findings/ \;
    say "the log and the input that shows it are in build-fuzz/findings/"
    rm -rf "$work"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  say "fuzz targets with findings: ${failed[*]}"
  exit 1
fi
say "sanitizer suite and every fuzz target passed"
