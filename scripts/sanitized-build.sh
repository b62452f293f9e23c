#!/usr/bin/env bash
# Configures the sanitized build that scripts/test.sh and scripts/fuzz.sh share (sourced by both):
# clang with AddressSanitizer and UndefinedBehaviorSanitizer, the test programs at -O0 (their cost
# is their compilation), the library's own code at -O1 with libFuzzer's coverage (the tests run it
# and the fuzz targets search it), line tables only (a sanitizer's report needs file, line and
# inlined frames). One compilation of the library serves both. The benchmarks are built in an
# optimised build of their own (build-bench, bench/callgrind.sh), not here.
#   configure_sanitized_build <build folder>
configure_sanitized_build() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  forget_other_compiler "$1"
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
    "-DKELO_LIBRARY_OPTIONS=-O1" -DKELO_SANITIZE=ON -DKELO_FUZZ=ON -DKELO_TESTS=ON -DKELO_BENCH=OFF >/dev/null
}

# A build folder configured with another compiler (gcc built these folders before) is configured
# afresh: CMake refuses to change the compiler of an existing cache.
#   forget_other_compiler <build folder>
forget_other_compiler() {
  if [ -f "$1/CMakeCache.txt" ] && ! grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=(.*/)?clang\+\+$' "$1/CMakeCache.txt"; then
    rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
  fi
}
