#!/usr/bin/env bash
# Sets up, builds everything, makes the demo database and runs the sample caller against it:
# both versions, a pass-through query printed as the XML data packet, then a dressing: a new
# element of the demo's base cabinet, its categories and its price for the demo's customer, a door
# finish chosen (the handles it admits narrow), its categories and its price again, the technical
# sheet its dressing finds and its delivery date for the demo's customer, then its bill of materials
# exploded into child elements, completed and stored with its production cycle, before and after its
# width changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="${KELO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELO_TESTS=OFF -DKELO_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
# A fresh demo database every run.
rm -f "$build/demo/kelo-demo.db" "$build/demo/kelo-demo.db-aux"
cmake --build "$build" --target demo-database
database="$build/demo/kelo-demo.db"
echo "Demo database: $database"
source "$root/scripts/main-job.sh"
"$build/bin/kelo-caller" --local-db "$database" "${main_job_commands[@]}"
