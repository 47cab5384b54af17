#!/usr/bin/env bash
# Dbscope browsing benchmark, embedded engine, through the real window on the
# offscreen platform, table T of 1,000,000 rows:
#  - the filter bar on the text column NAME, in query and in table mode, for
#    a value that many rows hold (their first 1,000 come early in the table)
#    and for one that few rows hold (the whole table is read to find them):
#    from the filter's pause ending until the grid has drawn its first rows,
#    against a bare client-library loop that prepares and opens the same
#    parameterised select and fetches its first 1,000 rows (medians of 11,
#    taking turns at going first, in one process); with the window's longest
#    event-loop wait;
#  - Export… of the whole table to CSV against isql-fb printing the same
#    select to a file; resident memory before and during the export.
# Writes the figures to results.txt beside this script.
#
#   bash bench/dbscope/browse.sh      (after scripts/build.sh)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
prepare_window_bench dbscope-browse dbscope_browse_probe

echo "creating the database in $work ..." >&2
make_table_db "$work/big.fdb" 1000000
printf '[Databases]\nBig = %s\n' "$work/big.fdb" >"$work/aliases.ini"
# A first full read settles the new rows (the engine marks them on first
# sight), so that no timed run pays for it.
echo "select count(*) from T where NAME containing 'x';" | isql-fb -q "$work/big.fdb" >/dev/null
load_start=$(cut -d' ' -f1 /proc/loadavg)

query_select='select * from "T" where ("NAME" containing ?)'
table_select="$query_select order by \"ID\""
value() { sed -n "s/^$1=//p" <<<"$2"; }
filter_line() { # label value select [table]
  local out
  out=$("$probe" "$work/aliases.ini" filter Big T NAME "$2" "$3" ${4:-} 2>/dev/null)
  printf '%-34s %8s %8s %6.2f %9s %11s\n' "$1" "$(value window_ms "$out")" "$(value bare_ms "$out")" \
    "$(echo "$(value window_ms "$out") / $(value bare_ms "$out")" | bc -l)" "$(value grid_rows "$out")" \
    "$(value max_gap_ms "$out")"
}

filters=$(
  filter_line 'query mode, "99" (many rows)' 99 "$query_select"
  filter_line 'query mode, "12345" (20 rows)' 12345 "$query_select"
  filter_line 'table mode, "99" (many rows)' 99 "$table_select" table
  filter_line 'table mode, "12345" (20 rows)' 12345 "$table_select" table
)

export_out=$("$probe" "$work/aliases.ini" export Big T "$work/out.csv" 2>/dev/null)
rows=$(($(wc -l <"$work/out.csv") - 1))
printf 'select * from T;\n' >"$work/select.sql"
isql_ms=$(for _ in 1 2 3; do
  elapsed isql-fb -q -ch UTF8 -i "$work/select.sql" -o "$work/isql.txt" "$work/big.fdb"
  rm -f "$work/isql.txt"
done | median | awk '{printf "%.0f", $1 * 1000}')
export_ms=$(value export_ms "$export_out")
before_kb=$(value rss_before_kb "$export_out")
peak_kb=$(value rss_peak_kb "$export_out")

{
  echo "Dbscope browsing benchmark, embedded engine, offscreen window, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Reproduce: bash bench/dbscope/browse.sh"
  echo "Filter on NAME of a 1,000,000-row table, medians of 11 (ms): the window from the filter's pause to its"
  echo "first rows drawn, against a bare client-library loop opening the same select and fetching 1,000 rows"
  printf '%-34s %8s %8s %6s %9s %11s\n' filter window bare ratio grid_rows max_gap_ms
  echo "$filters"
  echo "goal: ratio at most 1.2"
  printf 'Export of %d rows to CSV:                       %6d ms\n' "$rows" "$export_ms"
  printf 'isql-fb printing the same select to a file (median of 3): %6d ms\n' "$isql_ms"
  printf 'ratio export / isql-fb:                               %6.2f    (goal at most 1.5)\n' \
    "$(echo "$export_ms / $isql_ms" | bc -l)"
  printf 'resident memory before / peak during the export: %d / %d kB, ratio %.2f (goal at most 1.25)\n' \
    "$before_kb" "$peak_kb" "$(echo "$peak_kb / $before_kb" | bc -l)"
  printf 'longest event-loop wait during the export:            %6d ms\n' "$(value max_gap_ms "$export_out")"
  echo "load average: $load_start at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
} | tee "$here/results.txt"
