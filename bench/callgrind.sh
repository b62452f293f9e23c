#!/usr/bin/env bash
# Instruction counts under callgrind, which the load of the machine does not change (timed ratios
# on a shared machine swing from 1.0 to 1.5 between runs of one binary).
#
#   bench/callgrind.sh [--build DIR] [--iterations N] PROGRAM OURS:BARE [OURS:BARE ...]
#       For each pair of benchmarks of build-bench/bench/PROGRAM (registered with
#       ->Apply(bench::Counted), bench/Ratios.h), the instructions of one iteration of each side and
#       their ratio. Each benchmark runs twice, N and 2N iterations (N = 200 unless given); the
#       difference of the two counts divided by N is one iteration, without the set-up and the
#       program's start, which both runs share.
#         bench/callgrind.sh data_bench BM_PointQuery:BM_PointQueryBare
#         bench/callgrind.sh cache_bench BM_CategoriesColdLoad/200:BM_CategoriesColdLoadBare/200
#         bench/callgrind.sh price_bench BM_PrezzoCaldo:BM_PrezzoBare
#         bench/callgrind.sh pricelist_bench BM_ListinoCaldo:BM_ListinoBare
#         bench/callgrind.sh --iterations 20 composition_bench BM_ComposizioneOrdine/1000:BM_BareNettiRighe/1000
#         bench/callgrind.sh --iterations 20 stored_tree_bench BM_Memorizza/1000:BM_Bare_Memorizza/1000 \
#           BM_Popola/1000:BM_Bare_Popola/1000
#         bench/callgrind.sh --iterations 5 cycles_bench BM_Cicli:BM_Bare_Cicli
#         bench/callgrind.sh --iterations 20 explosion_bench BM_EsplosioneFronte/3:BM_Bare_Legami/3
#         bench/callgrind.sh --iterations 3 dressing_day_bench BM_ElementoStessoGiorno:BM_PrimoElemento \
#           BM_Clic:BM_ClicBare BM_PrimoElemento:BM_PrimoElementoBare
#       What an iteration does inside a bench::Untimed scope (Ratios.h) is not counted.
#
#   bench/callgrind.sh [--build DIR] --caller
#       The main job's sequence through the sample caller (scripts/demo.sh: connect, versions, the
#       pass-through query, the element, its dressing, a choice, the dressing again, the sheet, the
#       delivery date) on a fresh demo database: the instructions of the whole run and of connecting
#       (ConnettiLocalDB). Needs the library, the sample caller and kelo-makedb built in DIR.
#
# The build folder is a Release or RelWithDebInfo build (build-bench unless --build names another):
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build build-bench --parallel 2 --target data_bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
iterations=200
caller=0
while [[ $# -gt 0 ]]; do
  case "$1" in
  --build) build=$(cd "$2" && pwd); shift 2 ;;
  --iterations) iterations=$2; shift 2 ;;
  --caller) caller=1; shift ;;
  -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) break ;;
  esac
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions counted in a callgrind output file.
instructions() {
  awk '/^(summary|totals):/ { print $2; exit }' "$1"
}

if [[ $caller -eq 1 ]]; then
  for tool in "$build/bin/kelo-caller" "$build/bin/kelo-makedb" "$build/lib/libkelo.so"; do
    [[ -e "$tool" ]] || { echo "$tool is not built" >&2; exit 2; }
  done
  "$build/bin/kelo-makedb" "$root/schema" "$work/kelo-demo.db" "$root/schema/demo" >/dev/null
  source "$root/scripts/main-job.sh"
  valgrind --tool=callgrind --callgrind-out-file="$work/caller.out" "$build/bin/kelo-caller" \
    --local-db "$work/kelo-demo.db" "${main_job_commands[@]}" >"$work/caller.txt" 2>"$work/valgrind.txt" ||
    { cat "$work/caller.txt" "$work/valgrind.txt" >&2; exit 1; }
  total=$(instructions "$work/caller.out")
  # Inclusive cost of the connect member (the first line that names it: the member itself).
  connect=$(callgrind_annotate --inclusive=yes --threshold=100 "$work/caller.out" 2>/dev/null |
    awk '/ConnettiLocalDB/ && !found { gsub(",", "", $1); print $1; found = 1 }' || true)
  printf 'main job through the sample caller: %15s instructions\n' "$total"
  if [[ -n "$connect" ]]; then
    printf '  of which ConnettiLocalDB:        %15s instructions (%.1f %%)\n' "$connect" \
      "$(awk -v c="$connect" -v t="$total" 'BEGIN { print 100 * c / t }')"
  fi
  exit 0
fi

[[ $# -ge 2 ]] || { echo "usage: $0 [--build DIR] [--iterations N] PROGRAM OURS:BARE [OURS:BARE ...]" >&2; exit 2; }
program="$build/bench/$1"
shift
[[ -x "$program" ]] || { echo "$program is not built" >&2; exit 2; }

# Instructions of one iteration of a benchmark.
per_iteration() {
  local name=$1 counts=() n
  # The name as the library prints it may carry the fixed iterations and repetitions.
  local filter="^${name}(/iterations:[0-9]+)?(/repeats:[0-9]+)?\$"
  # A first run, not counted, makes what the fixtures keep between runs (the template database,
  # which a program under valgrind keeps apart from its own), so that both counted runs find it.
  KL_BENCH_ITERATIONS=1 valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=/dev/null \
    "$program" --benchmark_filter="$filter" >/dev/null 2>&1 || true
  for n in "$iterations" $((2 * iterations)); do
    local out="$work/${name//\//_}.$n.out"
    KL_BENCH_ITERATIONS=$n valgrind --tool=callgrind --callgrind-out-file="$out" "$program" \
      --benchmark_filter="$filter" >"$work/run.txt" 2>&1 || { cat "$work/run.txt" >&2; return 1; }
    if ! grep -q "iterations:$n" "$work/run.txt"; then
      echo "$name did not run $n iterations (is it registered with ->Apply(bench::Counted)?)" >&2
      cat "$work/run.txt" >&2
      return 1
    fi
    if grep -q "ERROR OCCURRED" "$work/run.txt"; then cat "$work/run.txt" >&2; return 1; fi
    counts+=("$(instructions "$out")")
  done
  echo $(((counts[1] - counts[0]) / iterations))
}

printf 'instructions per iteration under callgrind (%d and %d iterations)\n' "$iterations" $((2 * iterations))
for pair in "$@"; do
  ours=${pair%%:*}
  bare=${pair#*:}
  o=$(per_iteration "$ours")
  b=$(per_iteration "$bare")
  printf '  %-36s %12d / %-36s %12d = %6.2f\n' "$ours" "$o" "$bare" "$b" \
    "$(awk -v o="$o" -v b="$b" 'BEGIN { print (b > 0 ? o / b : 0) }')"
done
