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
# Every GoogleTest test runs in a process of its own, as ctest would run it, but each program
# starts once and forks a fresh child for each test (tests/TestMain.cpp): the start-up of a large
# sanitized program is paid once, not once per test. Each test is listed with its outcome; a failed
# one is followed by its output. The other tests (installation, layers) run through ctest.
failed=0
export KELO_BUILD_DIR="$build" KELO_SOURCE_DIR="$root"
programs=$(find "$build/tests" -maxdepth 1 -name 'test_*' -type f -executable | sort)
[ -n "$programs" ] || { echo "no test programs in $build/tests" >&2; exit 1; }
for program in $programs; do
  (cd "$build" && KELO_TEST_ISOLATED="$(nproc)" "$program") || failed=1
done
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --no-tests=error -LE '^googletest$' ||
  failed=1
echo "Tests took $((SECONDS - started)) s."
exit "$failed"
