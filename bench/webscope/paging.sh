#!/usr/bin/env bash
# Webscope's pages of rows: the time of the first and of the 1,000th page of
# 100 rows of a 1,000,000-row table sorted by its primary key (ascending, the
# index's direction), through lighttpd with mod_cgi and the local Firebird
# server. Whole requests timed by curl, medians of 5 runs; each page is
# checked for its first row. Writes paging-results.txt beside this script.
#
#   bash bench/webscope/paging.sh          (after scripts/build.sh, as root)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
source "$(dirname "$0")/site.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=5
rows=1000000
page_size=100

prepare_served_bench webscope-paging
echo "creating a table of $rows rows in $work ..." >&2
make_table_db "localhost:$work/big.fdb" "$rows"
printf '[Databases]\r\nBig = localhost:%s\r\n' "$work/big.fdb" > "$work/aliases.ini"
printf '[Paging]\r\nPageSize=%s\r\n' "$page_size" > "$work/Webscope.ini"
bash "$root/scripts/webscope-serve.sh" start --port "$port" --site "$work/site" --aliases "$work/aliases.ini" \
  --settings "$work/Webscope.ini" --program "$build/bin/webscope" >/dev/null
url=http://127.0.0.1:$port/Webscope.exe

page_url() { echo "$url?Databases=Big&tables=T&Order_Field=ID&Sort_Order=A&Page=$1"; }

page_ms() { # page number
  local first_id=$((($1 - 1) * page_size))
  curl -s "$(page_url "$1")" > "$work/page.html"
  grep -q "<TR><TD><pre>$first_id</pre>" "$work/page.html" ||
    { echo "page $1 does not start at ID $first_id" >&2; exit 1; }
  for _ in $(seq $runs); do
    curl -s -o /dev/null -w '%{time_total}\n' "$(page_url "$1")"
  done | median | awk '{printf "%.1f", $1 * 1000}'
}

first=$(page_ms 1)
last=$(page_ms 1000)
{
  echo "Webscope pages of $page_size rows, table of $rows rows sorted by its primary key (CGI, lighttpd, local server)"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "page 1:    $first ms (median of $runs whole requests)"
  echo "page 1000: $last ms"
  awk -v a="$first" -v b="$last" 'BEGIN {printf "ratio: %.2f (goal: at most 2)\n", b / a}'
} | tee "$here/paging-results.txt"
