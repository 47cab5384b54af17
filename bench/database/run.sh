#!/usr/bin/env bash
# Benchmark of the database layer, embedded engine:
#  1. open "select * from T" and read the first 1,000 rows, on a table of
#     1,000,000 rows against one of 1,000 rows (median of 5 processes, each
#     the median of 11 runs after a warm-up run);
#  2. read all 1,000,000 rows through the layer, taking each field's display
#     text (a new process: load, attach, read, exit), against a bare loop over
#     the client library that fetches the same rows and converts nothing, run
#     alternately in the same run: time and peak resident memory (engine
#     included), median of 3; and isql-fb printing the same select to /dev/null.
# Writes the figures to results.txt beside this script.
#   bench/database/run.sh            (BUILD_DIR and WORK_DIR may be set)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build-bench-database}
work=$(mktemp -d "${WORK_DIR:-/tmp}/ib-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ISC_USER=SYSDBA
unset ISC_PASSWORD

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target ib_bench -j2 >/dev/null
bench=$build/ib_bench

echo "creating databases in $work ..." >&2
make_table_db "$work/small.fdb" 1000
make_table_db "$work/big.fdb" 1000000

load_start=$(cut -d' ' -f1 /proc/loadavg)
# Alternate the two tables so that both meet the same load on the machine.
for _ in 1 2 3 4 5; do
  "$bench" first "$work/small.fdb" 11 >>"$work/small.txt"
  "$bench" first "$work/big.fdb" 11 >>"$work/big.txt"
done
small=$(median <"$work/small.txt")
big=$(median <"$work/big.txt")

for _ in 1 2 3; do
  "$bench" bare "$work/big.fdb" 2>/dev/null >>"$work/bare.txt"
  "$bench" all "$work/big.fdb" 2>"$work/all.err" >>"$work/all.txt"
done
text_mb=$(awk '{printf "%.1f", $3 / 1e6}' "$work/all.err")
layer_all=$(cut -d' ' -f1 "$work/all.txt" | median)
layer_mb=$(cut -d' ' -f2 "$work/all.txt" | median)
bare_all=$(cut -d' ' -f1 "$work/bare.txt" | median)
bare_mb=$(cut -d' ' -f2 "$work/bare.txt" | median)
isql_all=$(for _ in 1 2 3; do
  elapsed sh -c "echo 'select * from T;' | isql-fb -q -ch UTF8 '$work/big.fdb' >/dev/null"
done | median)

load="$load_start at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
{
  echo "Database layer benchmark, embedded engine, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Reproduce: bench/database/run.sh"
  printf 'open + first 1,000 rows, 1,000-row table:     %.4f s\n' "$small"
  printf 'open + first 1,000 rows, 1,000,000-row table: %.4f s\n' "$big"
  printf 'ratio (1,000,000 / 1,000 rows):               %.2f\n' "$(echo "$big / $small" | bc -l)"
  echo "load average during the run: $load"
  printf 'all 1,000,000 rows, layer (new process):      %.3f s, peak %.1f MB\n' "$layer_all" "$layer_mb"
  printf 'all 1,000,000 rows, bare client-library loop: %.3f s, peak %.1f MB\n' "$bare_all" "$bare_mb"
  printf 'display text of the rows:                     %s MB\n' "$text_mb"
  printf 'ratio time (layer / bare, target at most 1.5): %.2f\n' "$(echo "$layer_all / $bare_all" | bc -l)"
  printf 'ratio memory (layer peak / text, target at most 2): %.2f\n' "$(echo "$layer_mb / $text_mb" | bc -l)"
  printf 'all 1,000,000 rows, isql-fb to /dev/null:     %.3f s\n' "$isql_all"
  printf 'ratio (layer / isql-fb, below 1 is faster):   %.2f\n' "$(echo "$layer_all / $isql_all" | bc -l)"
} | tee "$here/results.txt"
