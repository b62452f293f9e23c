#!/usr/bin/env bash
# Sets up, builds and runs the sample caller.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${KELO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELO_TESTS=OFF -DKELO_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
"$build/bin/kelo-caller" --help
