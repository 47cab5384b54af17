#!/usr/bin/env bash
# Sqlbench script benchmark, embedded engine: a script of 1,000 inserts and
# 1,000 updates run with Run Script (F9) in the real window on the offscreen
# platform, timed from the key to the status line's end (the program's start
# and the attach left out), against `isql-fb -i` on the same script (its whole
# run). Each run starts from a fresh copy of the same database; the two
# alternate, five runs each, and the medians are compared. Goal: Sqlbench at
# most 1.2 times isql-fb.
# Writes the figures to script-results.txt beside this script (LABEL names
# the build measured, e.g. "before" or "after").
#
#   LABEL=after bash bench/sqlbench/script.sh       (after scripts/build.sh)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
prepare_window_bench sqlbench-script script_probe
label=${LABEL:-current build}
runs=5

echo "creating the database in $work ..." >&2
make_table_db "$work/template.fdb" 0
{
  for i in $(seq 1 1000); do echo "INSERT INTO T (ID, NAME, AMOUNT) VALUES ($i, 'row $i', $i.50);"; done
  for i in $(seq 1 1000); do echo "UPDATE T SET NAME = 'changed $i', AMOUNT = AMOUNT + 1 WHERE ID = $i;"; done
  echo "COMMIT;"
} >"$work/script.sql"
printf '[Databases]\nScript = %s\n' "$work/run.fdb" >"$work/aliases.ini"

fresh() { cp "$work/template.fdb" "$work/run.fdb"; }
sqlbench_ms=()
isql_ms=()
for run in $(seq 1 $runs); do
  fresh
  out=$("$probe" "$work/aliases.ini" Script "$work/script.sql" 2>"$work/probe.err") || {
    { cat "$work/probe.err"; echo "$out"; } >&2; exit 1; }
  sqlbench_ms+=("$(sed -n 's/^run_ms=//p' <<<"$out")")
  status=$(sed -n 's/^status=//p' <<<"$out")
  fresh
  seconds=$(elapsed isql-fb -q -b -i "$work/script.sql" "$work/run.fdb")
  isql_ms+=("$(echo "$seconds * 1000 / 1" | bc)")
  [ "$(echo "select count(*) from T where NAME starting 'changed';" | isql-fb -q "$work/run.fdb" | awk 'NF {n=$1} END {print n}')" = 1000 ]
done
sqlbench=$(printf '%s\n' "${sqlbench_ms[@]}" | median)
isql=$(printf '%s\n' "${isql_ms[@]}" | median)

{
  echo "Sqlbench script benchmark ($label), embedded engine, offscreen window, $(date -u '+%Y-%m-%d %H:%M UTC')," \
    "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Reproduce: LABEL='$label' bash bench/sqlbench/script.sh"
  echo "1,000 inserts and 1,000 updates, then COMMIT; Run Script against isql-fb -i, alternating, $runs runs each:"
  echo "  Sqlbench runs (ms): ${sqlbench_ms[*]}   last status: $status"
  echo "  isql-fb runs (ms):  ${isql_ms[*]}"
  printf '  median Sqlbench %d ms, isql-fb %d ms, ratio %.2f   (goal <= 1.2)\n' "$sqlbench" "$isql" \
    "$(echo "$sqlbench / $isql" | bc -l)"
  echo
} | tee -a "$here/script-results.txt"
