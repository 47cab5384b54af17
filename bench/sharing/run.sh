#!/usr/bin/env bash
# Exclusive engine (Super mode) against the shared one (Classic mode, the
# programs' default), side by side, on databases with forced writes off:
#  1. a new process that loads the client, attaches and reads the first 1,000
#     rows of a $TABLE_ROWS-row table (100,000 by default): the process's own
#     time for that, and the wall time of the whole process;
#  2. Datloader's rows per second, loading $ROWS rows (20,000 by default)
#     into an empty table.
# The two modes alternate; each figure is the median of $RUNS runs (5).
# Writes the figures to results.txt beside this script.
#   bash bench/sharing/run.sh        (after scripts/build.sh; BUILD_DIR may be set)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
bench_build=${BENCH_BUILD_DIR:-$root/build-bench-sharing}
runs=${RUNS:-5}
rows=${ROWS:-20000}
table_rows=${TABLE_ROWS:-100000}
work=$(mktemp -d "${WORK_DIR:-/tmp}/sharing-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ISC_USER=SYSDBA
unset ISC_PASSWORD

cmake -S "$here" -B "$bench_build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-} >/dev/null
cmake --build "$bench_build" --target sharing_probe -j2 >/dev/null
probe=$bench_build/sharing_probe

# FIREBIRD names each mode's engine root; the programs leave a set one alone.
declare -A engine
engine[exclusive]=$("$probe" root Super "$work/roots")
engine[shared]=$("$probe" root Classic "$work/roots")

echo "creating databases in $work ..." >&2
make_table_db "$work/read.fdb" "$table_rows"
{ echo "CREATE DATABASE '$work/empty.fdb' DEFAULT CHARACTER SET UTF8;"
  echo "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), QTY INTEGER, PRICE NUMERIC(9,2));"
  echo "COMMIT;"; } | isql-fb -q -bail -ch UTF8
gfix -write async "$work/read.fdb"
gfix -write async "$work/empty.fdb"

# Datloader reads its alias file beside itself, so it runs from a copy.
cp "$build/bin/datloader" "$work/datloader"
printf '[Databases]\nBench = %s\n' "$work/load.fdb" > "$work/Firebird_Aliases.ini"
awk -v rows="$rows" 'BEGIN {
  printf "[Database]\nalias = Bench\n\n[ITEMS]\nID\tNAME\tQTY\tPRICE\n"
  for (i = 1; i <= rows; i++) printf "%d\tItem number %d\t%d\t%d.%02d\n", i, i, i % 1000, i % 500, i % 100
}' > "$work/items.dat"

# One run of each measurement in `mode`, appended to that mode's files.
measure() {
  local mode=$1 start
  export FIREBIRD=${engine[$mode]}
  start=$(seconds)
  "$probe" first "$work/read.fdb" >> "$work/$mode.first"
  echo "$(seconds) - $start" | bc -l >> "$work/$mode.process"
  cp "$work/empty.fdb" "$work/load.fdb"
  start=$(seconds)
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/datloader" /in "$work/items.dat" > /dev/null
  echo "$rows / ($(seconds) - $start)" | bc -l >> "$work/$mode.load"
  unset FIREBIRD
}

for run in $(seq "$runs"); do
  echo "run $run of $runs ..." >&2
  if [ $((run % 2)) = 1 ]; then measure exclusive; measure shared; else measure shared; measure exclusive; fi
done

m() { median < "$work/$1"; }
# The median of the runs' own ratios (shared cost / exclusive cost, run by
# run), which the machine's changing load disturbs less than the medians do.
pair_ratio() { paste "$work/shared.$1" "$work/exclusive.$1" | awk -v inv="${2:-0}" '{ print inv ? $2 / $1 : $1 / $2 }' | median; }
ratio() { echo "$1 / $2" | bc -l; }
first_ex=$(m exclusive.first); first_sh=$(m shared.first)
proc_ex=$(m exclusive.process); proc_sh=$(m shared.process)
load_ex=$(m exclusive.load); load_sh=$(m shared.load)
{
  echo "Sharing benchmark, embedded engine, forced writes off, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, medians of $runs (modes alternating)"
  echo "Reproduce: bash bench/sharing/run.sh   (RUNS=$runs ROWS=$rows TABLE_ROWS=$table_rows)"
  echo "exclusive = Super mode (package default), shared = Classic mode (the programs' default); ratio = shared cost / exclusive cost"
  printf 'new process: attach + first 1,000 rows (in process): exclusive %.4f s, shared %.4f s, ratio %.2f\n' \
    "$first_ex" "$first_sh" "$(ratio "$first_sh" "$first_ex")"
  printf 'new process: whole process (wall, incl. exit):        exclusive %.4f s, shared %.4f s, ratio %.2f\n' \
    "$proc_ex" "$proc_sh" "$(ratio "$proc_sh" "$proc_ex")"
  printf 'Datloader, %d rows:                                 exclusive %.0f rows/s, shared %.0f rows/s, ratio %.2f\n' \
    "$rows" "$load_ex" "$load_sh" "$(ratio "$load_ex" "$load_sh")"
  printf 'median of the runs'"'"' own ratios: attach + first rows %.2f, whole process %.2f, Datloader %.2f\n' \
    "$(pair_ratio first)" "$(pair_ratio process)" "$(pair_ratio load 1)"
  for mode in exclusive shared; do
    echo "  $mode runs: first $(tr '\n' ' ' < "$work/$mode.first")| process $(tr '\n' ' ' < "$work/$mode.process")| rows/s $(tr '\n' ' ' < "$work/$mode.load" | xargs printf '%.0f ')"
  done
} | tee "$here/results.txt"
