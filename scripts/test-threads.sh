#!/usr/bin/env bash
# Builds the test programs that hold threaded tests with ThreadSanitizer and runs those tests: every
# test whose name holds "Thread" (two root objects on two threads, writes waiting for another
# thread's transaction, the shared trace log, each thread's error information, formulas evaluated
# on several threads at once). A data race, a lock taken in two orders or a use of a freed object
# fails the run with ThreadSanitizer's report.
#
# Name a new test that runs code on several threads so that it holds "Thread", and it runs here too.
# Only the test files that spell "Thread" (and the helpers beside them) are compiled for this build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${KELO_TSAN_BUILD_DIR:-$root/build-tsan}"
# shellcheck source=sanitized-build.sh
source "$root/scripts/sanitized-build.sh"
forget_other_compiler "$build"
# clang, as the other sanitized build (scripts/sanitized-build.sh), with line tables for the
# reports; not optimised: the threaded tests take seconds, the build of the library is the cost.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DKELO_SANITIZE_THREAD=ON -DKELO_BENCH=OFF >/dev/null
programs=(test_com test_data test_core test_interpreter test_library)
started=$SECONDS
cmake --build "$build" --target "${programs[@]}" --parallel "$(nproc)"
echo "ThreadSanitizer build took $((SECONDS - started)) s."
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
started=$SECONDS
for program in "${programs[@]}"; do
  (cd "$build" && KELO_BUILD_DIR="$build" KELO_SOURCE_DIR="$root" \
    "$build/tests/$program" --gtest_filter='*Thread*' --gtest_brief=1)
done
echo "Threaded tests under ThreadSanitizer took $((SECONDS - started)) s."
