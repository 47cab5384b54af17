#!/usr/bin/env bash
# Sqlbench completion benchmark, embedded engine, through the real window on
# the offscreen platform, on a database of 1,000 tables (T0001 ... T1000) of
# 20 columns each (C1 ... C20):
#  - the first list after the alias is chosen (its names read from the
#    catalogue meanwhile) and "T" typed, and the time until all its columns
#    are read too;
#  - each later keystroke until its list is shown (through a table name, a
#    table alias and a column after "t.");
#  - the longest wait of the window's event loop meanwhile (a 10 ms timer).
# Five runs: medians, and the worst gap.
# Writes the figures to completion-results.txt beside this script.
#
#   bash bench/sqlbench/completion.sh     (after scripts/build.sh)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
prepare_window_bench sqlbench-completion completion_probe

echo "creating databases in $work ..." >&2
make_table_db "$work/small.fdb" 10
{
  echo "CREATE DATABASE '$work/wide.fdb' DEFAULT CHARACTER SET UTF8;"
  echo "SET AUTODDL OFF;"
  for t in $(seq -f '%04g' 1 1000); do
    printf 'CREATE TABLE T%s (' "$t"
    for c in $(seq 1 19); do printf 'C%d INTEGER, ' "$c"; done
    echo "C20 VARCHAR(40));"
  done
  echo "COMMIT;"
} | isql-fb -q -ch UTF8 >/dev/null
printf '[Databases]\nSmall = %s\nWide = %s\n' "$work/small.fdb" "$work/wide.fdb" >"$work/aliases.ini"

runs=$(for _ in 1 2 3 4 5; do "$probe" "$work/aliases.ini" Small Wide 2>/dev/null; done)
value() { sed -n "s/^$1=//p" <<<"$runs"; }

{
  echo "Sqlbench completion benchmark, embedded engine, offscreen window, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Database: 1,000 tables of 20 columns. Reproduce: bash bench/sqlbench/completion.sh"
  printf 'first list after the alias is chosen (median of 5):  %4d ms   (goal <= 500 ms)\n' "$(value first_list_ms | median)"
  printf 'all names read, columns included (median of 5):     %4d ms\n' "$(value all_names_ms | median)"
  printf 'later lists, slowest keystroke (median of 5 runs):    %4d ms   (goal <= 50 ms)\n' "$(value keystroke_max_ms | median)"
  printf 'later lists, median keystroke (median of 5 runs):     %4d ms\n' "$(value keystroke_median_ms | median)"
  printf 'longest event-loop wait, worst of 5 runs:             %4d ms   (goal <= 50 ms)\n' "$(value max_gap_ms | sort -g | tail -1)"
} | tee "$here/completion-results.txt"
