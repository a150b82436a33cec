#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh                      Release build in build/release
#   scripts/test.sh --sanitize address,undefined   (or thread: only the tests labelled "threaded")
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=""
if [ "${1:-}" = "--sanitize" ]; then sanitize="${2:?which sanitizers}"; fi
bash scripts/setup.sh
jobs=$(nproc)
if [ -z "$sanitize" ]; then
  dir=build/release
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
else
  dir=build/san-${sanitize//,/-}
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROMINDEL_SANITIZE="$sanitize" -DVAROMINDEL_BENCH=OFF
  if [ "$sanitize" = "thread" ]; then
    cmake --build "$dir" -j "$jobs" --target threaded-tests
  else
    cmake --build "$dir" -j "$jobs"
  fi
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  if [ "$sanitize" = "thread" ]; then
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L threaded
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
fi
