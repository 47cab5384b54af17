#!/usr/bin/env bash
# Webscope's pages of rows: the time of the first and of the 1,000th page of
# 100 rows of a 1,000,000-row table sorted by its primary key, ascending (the
# key's index) and descending (a descending index), through lighttpd with
# mod_cgi and the local Firebird server. The 1,000th page is the Next link of
# the 999th, as a reader paging on would reach it. Whole requests timed by
# curl, medians of 5 runs; each page is checked for its first row. Writes
# paging-results.txt beside this script.
#
#   bash bench/webscope/paging.sh          (after scripts/build.sh, as root)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
source "$(dirname "$0")/site.sh"
runs=5
rows=1000000
page_size=100

prepare_served_bench webscope-paging
echo "creating a table of $rows rows in $work ..." >&2
make_table_db "localhost:$work/big.fdb" "$rows"
echo "CONNECT 'localhost:$work/big.fdb'; CREATE DESCENDING INDEX T_ID_DOWN ON T (ID); COMMIT;" | isql-fb -q
printf '[Databases]\r\nBig = localhost:%s\r\n' "$work/big.fdb" > "$work/aliases.ini"
printf '[Paging]\r\nPageSize=%s\r\n' "$page_size" > "$work/Webscope.ini"
bash "$root/scripts/webscope-serve.sh" start --port "$port" --site "$work/site" --aliases "$work/aliases.ini" \
  --settings "$work/Webscope.ini" --program "$build/bin/webscope" >/dev/null
url=http://127.0.0.1:$port/Webscope.exe

sorted_url() { echo "$url?Databases=Big&tables=T&Order_Field=ID&Sort_Order=$1"; }

# next_url PAGE_URL: the page's Next link.
next_url() {
  local href
  href=$(curl -s "$1" | grep -o 'href="Webscope.exe?[^"]*">Next<' | sed 's/^href="Webscope.exe?//; s/">Next<$//; s/&amp;/\&/g')
  [ -n "$href" ] || { echo "no Next link on $1" >&2; exit 1; }
  echo "$url?$href"
}

page_ms() { # URL FIRST_ID
  curl -s "$1" > "$work/page.html"
  grep -q "<TR><TD><pre>$2</pre>" "$work/page.html" || { echo "$1 does not start at ID $2" >&2; exit 1; }
  for _ in $(seq $runs); do
    curl -s -o /dev/null -w '%{time_total}\n' "$1"
  done | median | awk '{printf "%.1f", $1 * 1000}'
}

# measure ORDER FIRST_ID_OF_PAGE_1 FIRST_ID_OF_PAGE_1000
measure() {
  local first last
  first=$(page_ms "$(sorted_url "$1")" "$2")
  last=$(page_ms "$(next_url "$(sorted_url "$1")&Page=999")" "$3")
  echo "sort $1: page 1 $first ms, page 1000 $last ms (medians of $runs whole requests)"
  awk -v a="$first" -v b="$last" -v o="$1" 'BEGIN {printf "sort %s: ratio %.2f (goal: at most 2)\n", o, b / a}'
}

{
  echo "Webscope pages of $page_size rows, table of $rows rows sorted by its primary key (CGI, lighttpd, local server)"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  measure A 0 $((999 * page_size))
  measure D $((rows - 1)) $((rows - 1 - 999 * page_size))
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$here/paging-results.txt"
