#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in the sanitized build (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, scripts/sanitized-build.sh) and runs each for a bounded time on a
# copy of its seed corpus (fuzz/corpus/<target>), as many at once as there are processors.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     SECONDS per target (default 60); TARGET e.g. "dialect"
#
# Fails when a target crashes, leaks, trips a sanitizer or runs out of time or memory on an input;
# that input is kept in the build folder's artifacts/ (run the target on it to see the report).
# The seed corpus in the tree is never changed; new inputs stay in a scratch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(dialect batch ini datapacket invoke sandbox)
fi

# The sanitized build of the tests (scripts/test.sh): after the tests, only the targets are left to
# build.
build="${KELO_FUZZ_BUILD_DIR:-${KELO_TEST_BUILD_DIR:-$root/build-test}}"
# shellcheck source=sanitized-build.sh
source "$root/scripts/sanitized-build.sh"
configure_sanitized_build "$build"
cmake --build "$build" --target fuzz_all --parallel "$(nproc)"

artifacts="$build/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Every folder the library may write to is a scratch folder, as in the tests.
export XDG_CONFIG_HOME="$work/config" KELO_COMMON_APPDATA="$work/common" \
  KELO_WINDOWS_DIR="$work/windows" KELO_LOG_DIR="$work/logs"
# A smaller quarantine of freed memory: fewer fresh pages to fault in, more inputs a second.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"

run() {
  local t=$1
  # An input that runs longer than this is a hang. A formula may run to its instruction budget:
  # a fraction of a second in the library, thirty times that instrumented.
  local limit=10
  [ "$t" = sandbox ] && limit=60
  mkdir -p "$work/$t/corpus"
  cp "$root/fuzz/corpus/$t/"* "$work/$t/corpus/" 2>/dev/null || true
  (cd "$work/$t" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$limit" -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" corpus >"$work/$t.log" 2>&1)
}

jobs=$(nproc)
pids=()
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run "$t" &
  pids+=("$!")
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  # A target that stopped before its first coverage line still gets its report below.
  coverage=$(grep -o 'cov: [0-9]*' "$work/$t.log" | tail -1 || true)
  printf '%-12s %-6s %s runs in %ss, %s\n' "$t" "$status" "${runs:-?}" "$seconds" "${coverage:-cov: ?}"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|Test unit written|#[0-9]+ 0x' "$work/$t.log" | head -40 >&2 || true
  fi
done
exit "$failed"
