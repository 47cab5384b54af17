#!/usr/bin/env bash
# Webscope benchmark through the real deployment: lighttpd with mod_cgi on
# 127.0.0.1, databases served by the local Firebird server. For tables of 0,
# 1,000, 10,000 and 100,000 rows it times whole requests (curl: from sending
# the request, which starts the process, to the last byte of the page) and,
# in the same run, isql-fb printing the same select to /dev/null; then the
# peak resident memory of the program for the same request, run directly as
# a CGI process. Then the peak memory over the page at 1,000,000 rows with
# the embedded engine (the engine runs inside the program). Medians of 5
# runs. Writes results.txt beside this script.
#
#   bash bench/webscope/run.sh            (after scripts/build.sh, as root)
#   BUILD_DIR=/path/to/build bash bench/webscope/run.sh
set -euo pipefail
source "$(dirname "$0")/../common.sh"
source "$(dirname "$0")/site.sh"
runs=5
sizes=(0 1000 10000 100000)

prepare_served_bench webscope-bench

elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", (b - a) * 1000}'; }

echo "creating databases in $work ..." >&2
printf '[Databases]\r\n' > "$work/aliases.ini"
for n in "${sizes[@]}"; do
  make_table_db "localhost:$work/rows$n.fdb" "$n"
  printf 'R%s = localhost:%s\r\n' "$n" "$work/rows$n.fdb" >> "$work/aliases.ini"
done
big=1000000
mkdir "$work/embedded"
make_table_db "$work/embedded/rows$big.fdb" "$big"
printf 'E%s = %s\r\n' "$big" "$work/embedded/rows$big.fdb" >> "$work/aliases.ini"
bash "$root/scripts/webscope-serve.sh" start --port "$port" --site "$work/site" --aliases "$work/aliases.ini" \
  --program "$build/bin/webscope" >/dev/null
url=http://127.0.0.1:$port/Webscope.exe

form() { echo "Databases=${2:-R}$1&Old_Database=${2:-R}$1&tables=T"; }

request_ms() { # rows
  for _ in $(seq $runs); do
    curl -s -o /dev/null -w '%{time_total}\n' --data-binary "$(form "$1")" "$url"
  done | median | awk '{printf "%.1f", $1 * 1000}'
}

isql_ms() { # rows
  for _ in $(seq $runs); do
    local start end
    start=$(seconds)
    echo "select * from T;" | isql-fb -q -ch UTF8 "localhost:$work/rows$1.fdb" > /dev/null
    end=$(seconds)
    elapsed_ms "$start" "$end"; echo
  done | median
}

page_bytes() { # rows: the page's size, after checking that it holds every row
  curl -s --data-binary "$(form "$1")" "$url" > "$work/page.html"
  local rows
  rows=$(grep -o '<TR>' "$work/page.html" | wc -l)
  if [ "$rows" != $(($1 + 1)) ]; then
    echo "the page for $1 rows holds $rows table rows: is the Firebird server up?" >&2
    exit 1
  fi
  wc -c < "$work/page.html"
}

peak_kb() { # rows [alias prefix]: the program run directly as the web server runs it
  for _ in $(seq $runs); do
    local body
    body=$(form "$1" "${2:-R}")
    printf '%s' "$body" | REQUEST_METHOD=POST CONTENT_LENGTH=${#body} /usr/bin/time -f '%M' \
      "$build/bin/webscope" /ini "$work/aliases.ini" 2>&1 >/dev/null | tail -1
  done | median
}

curl -s -o /dev/null "$url" # the first request warms the server's caches
{
  echo "Webscope benchmark, lighttpd + mod_cgi, local Firebird server, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
  echo "Reproduce: bash bench/webscope/run.sh"
  echo "POST selecting table T (ID, NAME, AMOUNT, CREATED) of the alias, medians of $runs runs:"
  printf '%10s %12s %12s %14s %8s %12s %10s\n' rows page_bytes request_ms isql_select_ms ratio peak_rss_kb rss/page
  for n in "${sizes[@]}"; do
    bytes=$(page_bytes "$n")
    request=$(request_ms "$n")
    isql=$(isql_ms "$n")
    peak=$(peak_kb "$n")
    printf '%10s %12s %12s %14s %8s %12s %10s\n' "$n" "$bytes" "$request" "$isql" \
      "$(awk -v a="$request" -v b="$isql" 'BEGIN {printf "%.2f", a / b}')" "$peak" \
      "$(awk -v p="$peak" -v b="$bytes" 'BEGIN {printf "%.2f", p * 1024 / b}')"
  done
  body=$(form "$big" E)
  printf '%s' "$body" | REQUEST_METHOD=POST CONTENT_LENGTH=${#body} "$build/bin/webscope" /ini "$work/aliases.ini" \
    > "$work/big.html"
  bytes=$(wc -c < "$work/big.html")
  peak=$(runs=3 peak_kb "$big" E)
  echo "Embedded engine, $big rows: page_bytes $bytes, peak_rss_kb $peak, rss/page" \
    "$(awk -v p="$peak" -v b="$bytes" 'BEGIN {printf "%.2f", p * 1024 / b}')"
  echo "Targets: rss/page at most 1.50 at 100000 rows (server) and 1.25 at $big rows (embedded);" \
    "request/isql at most 0.70 at 100000 rows"
} | tee "$here/results.txt"
