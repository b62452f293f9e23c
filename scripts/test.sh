#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${KELO_TEST_BUILD_DIR:-$root/build-test}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELO_SANITIZE=ON
started=$SECONDS
cmake --build "$build" --parallel "$(nproc)"
echo "Build took $((SECONDS - started)) s."
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
started=$SECONDS
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --no-tests=error
echo "Tests took $((SECONDS - started)) s."
