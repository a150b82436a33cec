#!/usr/bin/env bash
# Sets up, builds the plug-in files and the host program, and runs the host's demo (no input file needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target varomindel-host
./build/release/host/varomindel-host demo --out build/demo-output.wav
