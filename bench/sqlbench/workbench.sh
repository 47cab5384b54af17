#!/usr/bin/env bash
# Sqlbench workbench benchmark, embedded engine, through the real window on
# the offscreen platform:
#  - Cancel: Escape pressed 2 s into an endless EXECUTE BLOCK, until the status
#    line says "Cancelled" and Run Query is enabled again (median of 5);
#  - the longest wait of the window's event loop meanwhile (a 10 ms timer);
#  - Export… of "select * from T" on 1,000,000 rows to CSV against isql-fb
#    printing the same select to a file; resident memory before and during.
# Writes the figures to workbench-results.txt beside this script.
#
#   bash bench/sqlbench/workbench.sh      (after scripts/build.sh)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
prepare_window_bench sqlbench-workbench workbench_probe

echo "creating databases in $work ..." >&2
make_table_db "$work/small.fdb" 1000
make_table_db "$work/big.fdb" 1000000
printf '[Databases]\nSmall = %s\nBig = %s\n' "$work/small.fdb" "$work/big.fdb" >"$work/aliases.ini"

cancel_runs=$(for _ in 1 2 3 4 5; do "$probe" cancel "$work/aliases.ini" Small 2>/dev/null; done)
cancel_ms=$(sed -n 's/^cancel_ms=//p' <<<"$cancel_runs" | median)
cancel_gap=$(sed -n 's/^max_gap_ms=//p' <<<"$cancel_runs" | sort -g | tail -1)

export_out=$("$probe" export "$work/aliases.ini" Big "select * from T" "$work/out.csv" 2>/dev/null)
value() { sed -n "s/^$1=//p" <<<"$export_out"; }
rows=$(($(wc -l <"$work/out.csv") - 1))
printf 'select * from T;\n' >"$work/select.sql"
isql_s=$(elapsed isql-fb -q -ch UTF8 -i "$work/select.sql" -o "$work/isql.txt" "$work/big.fdb")
isql_ms=$(printf '%.0f' "$(echo "$isql_s * 1000" | bc -l)")

{
  echo "Sqlbench workbench benchmark, embedded engine, offscreen window, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Reproduce: bash bench/sqlbench/workbench.sh"
  printf 'Cancel, Escape until "Cancelled" (median of 5):   %6d ms   (goal <= 500 ms)\n' "$cancel_ms"
  printf 'longest event-loop wait during runs and cancels: %6d ms   (goal <= 100 ms)\n' "$cancel_gap"
  printf 'Export of %d rows to CSV:                  %6d ms\n' "$rows" "$(value export_ms)"
  printf 'isql-fb printing the same select to a file:     %6d ms\n' "$isql_ms"
  printf 'ratio export / isql-fb:                          %6.2f    (goal <= 1.5)\n' \
    "$(echo "$(value export_ms) / $isql_ms" | bc -l)"
  printf 'resident memory before / peak during the export: %d / %d kB, ratio %.2f (goal <= 1.25)\n' \
    "$(value rss_before_kb)" "$(value rss_peak_kb)" "$(echo "$(value rss_peak_kb) / $(value rss_before_kb)" | bc -l)"
  printf 'longest event-loop wait during the export:       %6d ms   (goal <= 100 ms)\n' "$(value max_gap_ms)"
} | tee "$here/workbench-results.txt"
