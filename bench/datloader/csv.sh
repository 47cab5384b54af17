#!/usr/bin/env bash
# Loads $ROWS generated rows of five columns (1,000,000 by default) into fresh
# embedded databases with Datloader /commit $BATCH (10,000 by default), once
# from a Tabs section and once from a CSV file, and in the same run with
# isql-fb running the same inserts in one transaction, and with the engine's
# own fastest load: the same rows through an external table (insert ... select
# from it), on an engine root of the benchmark's own that allows external
# files. The CSV load, isql-fb and Datloader's /check of the CSV file (into an
# empty table, as the load) run three times each, and their medians count.
# Then the peak resident memory of the CSV load at $ROWS and at a tenth of it. Prints wall and processor times, the ratios and the memory, and
# writes them to csv-results.md beside this script with the load average
# during the run. On a shared machine the processor time (user + system) is
# the steadier figure; both are given.
#
#   bash bench/datloader/csv.sh            (after scripts/build.sh)
#   ROWS=200000 BATCH=10000 BUILD_DIR=/path/to/build bash bench/datloader/csv.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
rows=${ROWS:-1000000}
batch=${BATCH:-10000}
tenth=$((rows / 10))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

schema='CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), QTY INTEGER, PRICE NUMERIC(9,2), MADE DATE);'
fresh() { # name
  rm -f "$work/$1.fdb"
  { echo "CREATE DATABASE '$work/$1.fdb' DEFAULT CHARACTER SET UTF8;"; echo "$schema"; echo "COMMIT;"; } |
    ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8
}
count_rows() { echo "SELECT COUNT(*) FROM ITEMS;" | ISC_USER=SYSDBA isql-fb -q "$work/$1.fdb" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }'; }
expect_rows() { # name rows
  local found
  found=$(count_rows "$1")
  [ "$found" = "$2" ] || { echo "expected $2 rows in $1.fdb, found $found" >&2; exit 1; }
}

cp "$build/bin/datloader" "$work/datloader"
printf '[Databases]\nTabs = %s\nCsv = %s\nTenth = %s\n' "$work/tabs.fdb" "$work/csv.fdb" "$work/tenth.fdb" \
  > "$work/Firebird_Aliases.ini"

# An engine root of our own whose configuration allows external files: the
# package's entries linked, firebird.conf copied with the setting added.
package_root=/usr/lib/$(gcc -print-multiarch)/firebird/3.0
mkdir "$work/root"
for entry in "$package_root"/*; do
  [ "$(basename "$entry")" = firebird.conf ] || ln -s "$entry" "$work/root/"
done
{ cat "$package_root/firebird.conf"; echo "ExternalFileAccess = Full"; } > "$work/root/firebird.conf"

# The rows: ID, NAME, QTY, PRICE, MADE.
generate() { # rows format-with-five-%s-fields
  awk -v rows="$1" -v format="$2" 'BEGIN {
    for (i = 1; i <= rows; i++)
      printf format, i, "Item number " i, i % 1000, sprintf("%d.%02d", i % 500, i % 100),
        sprintf("2024-%02d-%02d", i % 12 + 1, i % 28 + 1)
  }'
}
{ printf '[Database]\nalias = Tabs\n\n[ITEMS]\nID\tNAME\tQTY\tPRICE\tMADE\n'; generate "$rows" '%s\t%s\t%s\t%s\t%s\n'; } > "$work/items.dat"
{ echo 'ID,NAME,QTY,PRICE,MADE'; generate "$rows" '%s,%s,%s,%s,%s\r\n'; } > "$work/items.csv"
{ echo 'ID,NAME,QTY,PRICE,MADE'; generate "$tenth" '%s,%s,%s,%s,%s\r\n'; } > "$work/tenth.csv"
# The external table's file: fixed-width fields and a line feed.
generate "$rows" '%-10s%-40s%-10s%-12s%-10s\n' > "$work/items.ext"
cat > "$work/external.sql" <<SQL
CONNECT '$work/external.fdb' USER SYSDBA;
CREATE TABLE EXT EXTERNAL FILE '$work/items.ext' (ID CHAR(10) CHARACTER SET NONE,
  NAME CHAR(40) CHARACTER SET NONE, QTY CHAR(10) CHARACTER SET NONE, PRICE CHAR(12) CHARACTER SET NONE,
  MADE CHAR(10) CHARACTER SET NONE, EOL CHAR(1) CHARACTER SET NONE);
COMMIT;
INSERT INTO ITEMS SELECT ID, TRIM(NAME), QTY, PRICE, MADE FROM EXT;
COMMIT;
SQL
{
  echo "CONNECT '$work/isql.fdb' USER SYSDBA;"
  generate "$rows" "insert into ITEMS values ('%s', '%s', '%s', '%s', '%s');\n"
  echo "COMMIT;"
} > "$work/isql.sql"

# measure COMMAND...: "wall processor" seconds of one run (processor: user + system).
measure() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" > /dev/null
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
fresh tabs; fresh csv; fresh isql; fresh tenth; fresh external
# median RUN: the run (a function measuring into a fresh database) with the median wall time of three.
median() {
  for i in 1 2 3; do "$1"; done | sort -n | sed -n 2p
}
csv_run() { fresh csv >/dev/null; measure "$work/datloader" /in "$work/items.csv" /alias Csv /table ITEMS /commit "$batch"; }
check_run() { fresh csv >/dev/null; measure "$work/datloader" /in "$work/items.csv" /alias Csv /table ITEMS /check; }
isql_run() { fresh isql >/dev/null; measure env ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8 -i "$work/isql.sql"; }
tabs_t=$(measure "$work/datloader" /in "$work/items.dat" /commit "$batch")
check_t=$(median check_run)
csv_t=$(median csv_run)
isql_t=$(median isql_run)
external_t=$(measure env ISC_USER=SYSDBA FIREBIRD="$work/root" isql-fb -q -bail -ch UTF8 -i "$work/external.sql")
expect_rows tabs "$rows"; expect_rows csv "$rows"; expect_rows isql "$rows"; expect_rows external "$rows"
fresh csv
memory() { # file alias: the peak resident memory in kB
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/time -f %M -o "$work/memory" \
    "$work/datloader" /in "$1" /alias "$2" /table ITEMS /commit "$batch" > /dev/null
  cat "$work/memory"
}
rss_full=$(memory "$work/items.csv" Csv)
rss_tenth=$(memory "$work/tenth.csv" Tenth)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

calc() { echo "$1" | bc -l; }
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
line() { printf '| %s | %.1f s | %.0f rows/s | %.1f s |\n' "$1" "$(wall "$2")" "$(calc "$rows / $(wall "$2")")" "$(cpu "$2")"; }
ratio() { # run over: "wall ratio, processor ratio"
  printf '%.2f (processor time %.2f)' "$(calc "$(wall "$2") / $(wall "$1")")" "$(calc "$(cpu "$2") / $(cpu "$1")")"
}
{
  echo "# Datloader loading CSV and Tabs files against isql-fb and an external table"
  echo
  echo "Generated by \`bash bench/datloader/csv.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores, load average"
  echo "$load_before before and $load_after after; embedded engine, forced writes on. $rows rows of table ITEMS"
  echo "(INTEGER primary key, VARCHAR(40), INTEGER, NUMERIC(9,2), DATE); Datloader with /commit $batch, isql-fb"
  echo "running the same inserts in one transaction, and the engine's own load of the same rows from an external"
  echo "table (one INSERT ... SELECT, one transaction). The CSV load, isql-fb and the check are the medians of three"
  echo "runs, the others one run each; processor time is user + system of the process, the steadier figure on a"
  echo "shared machine."
  echo
  echo "| run | wall time | rate | processor time |"
  echo "|---|---|---|---|"
  line "Datloader, Tabs section" "$tabs_t"
  line "Datloader, CSV file" "$csv_t"
  line "Datloader, /check of the CSV file" "$check_t"
  line "isql-fb, one transaction" "$isql_t"
  line "external table (floor)" "$external_t"
  echo
  echo "Over isql-fb (target: at least 3): Tabs $(ratio "$tabs_t" "$isql_t"), CSV $(ratio "$csv_t" "$isql_t")"
  echo
  echo "The check over the CSV load (target: at most 1.5): $(ratio "$csv_t" "$check_t")"
  echo
  echo "Share of the floor's speed: Tabs $(ratio "$tabs_t" "$external_t"), CSV $(ratio "$csv_t" "$external_t")"
  echo
  echo "The external table over isql-fb: $(ratio "$external_t" "$isql_t")"
  echo
  printf 'Peak resident memory of the CSV load: %s kB for %s rows, %s kB for %s rows (ratio %.2f; target: at most 1.2)\n' \
    "$rss_full" "$rows" "$rss_tenth" "$tenth" "$(calc "$rss_full / $rss_tenth")"
} > "$here/csv-results.md"
cat "$here/csv-results.md"
