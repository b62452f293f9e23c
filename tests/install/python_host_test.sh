#!/usr/bin/env bash
# The Python host (host.py, ctypes only) against the installed prefix: the installed kelo-makedb
# makes the demo database from the installed schema twice, host.py runs the main job on one and
# the build's sample caller runs the main job's commands (scripts/main-job.sh) on the other, both
# through the installed library; their outputs must be the same, dates (YYYY-MM-DD) aside.
#   python_host_test.sh <build folder> <source folder> <python interpreter, empty when none>
#                       [runtime to preload into the interpreter: the sanitizers' of the build]
# Exits 77 (skipped) when there is no Python interpreter.
set -euo pipefail
build=$1 source=$2 python=${3:-} preload=${4:-}
if [ -z "$python" ] || ! command -v "$python" >/dev/null; then
  echo "no Python 3 interpreter: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
schema="$prefix/share/kelo/schema"
for run in python caller; do
  "$prefix/bin/kelo-makedb" "$schema" "$work/$run.db" "$schema/demo"
done
# An instrumented library needs its sanitizers' runtime loaded first in a program that was not
# built with them; the interpreter's own leaks at exit (and those of any shell it starts) are not
# the library's, so leak detection is off whatever the caller's options hold (the last one wins).
export XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
env -u LD_LIBRARY_PATH ${preload:+LD_PRELOAD="$preload"} "$python" "$source/tests/install/host.py" \
  "$prefix/lib/libkelo.so" "$work/python.db" >"$work/python.out"
# shellcheck source=../../scripts/main-job.sh
source "$source/scripts/main-job.sh"
env -u LD_LIBRARY_PATH "$build/bin/kelo-caller" --library "$prefix/lib/libkelo.so" --local-db "$work/caller.db" \
  "${main_job_commands[@]}" >"$work/caller.out"
mask() { sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}/YYYY-MM-DD/g' "$1"; }
if ! diff <(mask "$work/caller.out") <(mask "$work/python.out"); then
  echo "host.py and the sample caller printed different main jobs (< caller, > host.py)" >&2
  exit 1
fi
[ "$(grep -c '^stored BASE60' "$work/python.out")" = 2 ] || { echo "host.py did not run the whole job" >&2; exit 1; }
echo "host.py printed the sample caller's main job"
