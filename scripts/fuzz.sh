#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz and runs each for a bounded time; fails on a crash,
# an overrun, a hang or a broken round trip.
#   scripts/fuzz.sh            30 seconds per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
dir=build/fuzz
targets="fuzz_read_state fuzz_read_preset"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAROMINDEL_FUZZ=ON -DVAROMINDEL_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$dir" -j "$jobs" --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/artifacts"
for target in $targets; do
  corpus=$dir/corpus/${target#fuzz_}
  mkdir -p "$corpus"
  VAROMINDEL_FUZZ_WRITE_SEEDS="$corpus" "$dir/fuzz/$target"
  "$dir/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" "$corpus"
done
