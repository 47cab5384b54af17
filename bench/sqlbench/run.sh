#!/usr/bin/env bash
# Sqlbench benchmark, embedded engine, through the real window on the
# offscreen platform: "select * from T" on a table of 1,000,000 rows against
# the same on a table of 1,000 rows. For each, the time from the click on
# "Run Query" until the grid has painted its first rows, the rows read from
# the server by then, and the program's resident memory (median of 5 runs).
# Writes the figures to results.txt beside this script.
#
#   bash bench/sqlbench/run.sh            (after scripts/build.sh)
#   BUILD_DIR=/path/to/build bash bench/sqlbench/run.sh
set -euo pipefail
source "$(dirname "$0")/../common.sh"
prepare_window_bench sqlbench-bench sqlbench_probe

# figure name alias: the median of 5 probe runs of one output line
figure() {
  for _ in 1 2 3 4 5; do
    "$probe" "$work/aliases.ini" "$2" "select * from T" 2>/dev/null | sed -n "s/^$1=//p"
  done | median
}

echo "creating databases in $work ..." >&2
make_table_db "$work/small.fdb" 1000
make_table_db "$work/big.fdb" 1000000
printf '[Databases]\nSmall = %s\nBig = %s\n' "$work/small.fdb" "$work/big.fdb" >"$work/aliases.ini"

small_ms=$(figure first_rows_ms Small)
big_ms=$(figure first_rows_ms Big)
small_rss=$(figure rss_kb Small)
big_rss=$(figure rss_kb Big)
small_read=$(figure rows_read Small)
big_read=$(figure rows_read Big)

{
  echo "Sqlbench benchmark, embedded engine, offscreen window, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Reproduce: bash bench/sqlbench/run.sh"
  echo "select * from T, click on Run Query until the first rows are painted (median of 5 runs):"
  printf '  1,000-row table:     %5d ms, %7d rows read, %7d kB resident\n' "$small_ms" "$small_read" "$small_rss"
  printf '  1,000,000-row table: %5d ms, %7d rows read, %7d kB resident\n' "$big_ms" "$big_read" "$big_rss"
  printf 'ratio time   (1,000,000 / 1,000 rows): %.2f\n' "$(echo "$big_ms / ($small_ms + 0.0001)" | bc -l)"
  printf 'ratio memory (1,000,000 / 1,000 rows): %.2f\n' "$(echo "$big_rss / $small_rss" | bc -l)"
} | tee "$here/results.txt"
