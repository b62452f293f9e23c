#!/usr/bin/env bash
# The test runner of the test programs (KELO_TEST_ISOLATED, tests/TestMain.cpp) on a sample
# program: each test is listed with its outcome, a failed test fails the run and only itself, a
# skipped test is listed as skipped with its reason and fails nothing, a crash fails its test and
# the tests after it still run, a leak found at a process's end fails the tests of that process,
# and a suite longer than one child's share runs whole.
#   run_isolated_test.sh <sample program> <1 when the build checks leaks, else 0>
set -euo pipefail
program=$1 leaks=$2
fail() { echo "$1" >&2; printf '%s\n' "$out" >&2; exit 1; }
# Runs the sample with the given environment; sets out and status.
run() {
  set +e
  out=$(env "$@" KELO_TEST_ISOLATED=2 "$program" 2>&1)
  status=$?
  set -e
}
outcome() { grep -E "^(passed|FAILED|skipped) +[^ ]+ $1 \(" <<<"$out" | cut -d' ' -f1 || true; }
expect() { # test, outcome
  [ "$(outcome "$1")" = "$2" ] || fail "$1: expected $2, got '$(outcome "$1")'"
}

sample=(Campione.Passa Campione.Fallisce Campione.Termina Campione.Perde Campione.Salta Campione.UltimoPassa)
run X=1
[ "$status" = 0 ] || fail "a run of passing tests exited $status"
for t in "${sample[@]}"; do expect "$t" passed; done
for i in $(seq 0 9); do expect "Dieci/Molti.Passa/$i" passed; done
grep -q ": 16 passed, 0 failed (" <<<"$out" || fail "the closing line does not count 16 passed"

run RUNNER_FAIL=1
[ "$status" != 0 ] || fail "a failed test left the run successful"
expect Campione.Fallisce FAILED
for t in Campione.Passa Campione.Termina Campione.Perde Campione.Salta Campione.UltimoPassa; do expect "$t" passed; done
grep -q ": 15 passed, 1 failed (" <<<"$out" || fail "the closing line does not count 1 failed"

run RUNNER_SKIP=1
[ "$status" = 0 ] || fail "a skipped test failed the run: it exited $status"
expect Campione.Salta skipped
grep -qE "^skipped +[^ ]+ Campione.Salta \([^)]*\): asked to skip by the environment$" <<<"$out" ||
  fail "the skipped test's reason is not shown on its line"
for t in Campione.Passa Campione.Fallisce Campione.Termina Campione.Perde Campione.UltimoPassa; do expect "$t" passed; done
grep -q ": 15 passed, 0 failed, 1 skipped (" <<<"$out" || fail "the closing line does not count 1 skipped"

run RUNNER_SKIP=1 RUNNER_FAIL=1
[ "$status" != 0 ] || fail "a failed test beside a skipped one left the run successful"
expect Campione.Fallisce FAILED
expect Campione.Salta skipped
grep -q ": 14 passed, 1 failed, 1 skipped (" <<<"$out" || fail "the closing line does not count 1 failed, 1 skipped"

run RUNNER_CRASH=1
[ "$status" != 0 ] || fail "a crash left the run successful"
expect Campione.Termina FAILED
grep -q "Campione.Termina (did not finish" <<<"$out" || fail "the crashed test is not said unfinished"
for t in Campione.Passa Campione.Fallisce Campione.Perde Campione.Salta Campione.UltimoPassa; do expect "$t" passed; done

if [ "$leaks" = 1 ]; then
  run RUNNER_LEAK=1 RUNNER_SKIP=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  [ "$status" != 0 ] || fail "a leak left the run successful"
  for t in "${sample[@]}"; do expect "$t" FAILED; done
  grep -q "Campione_Perde_Test" <<<"$out" || fail "the leak's report is not shown"
fi
echo "the isolated runner reports passes, failures, skips, crashes and leaks per test"
