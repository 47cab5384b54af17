#!/usr/bin/env bash
# Webscope under load through the real deployment (lighttpd + mod_cgi, the
# local Firebird server): 32 requests at once, repeated for 30 s, on a table
# of 1,000 rows. Every page must be whole (status 200, the same length, the
# closing tag), no request may fail, and each request process's peak
# resident memory must be the same at the end as at the start (within 5 %). Writes
# load-results.txt beside this script.
#
#   bash bench/webscope/load.sh                 (after scripts/build.sh, as root)
#   CLIENTS=8 SECONDS_=5 bash bench/webscope/load.sh   (a quick try)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
source "$(dirname "$0")/site.sh"
clients=${CLIENTS:-32}
duration=${SECONDS_:-30}
rows=1000

prepare_served_bench webscope-load

make_table_db "localhost:$work/load.fdb" "$rows"
printf '[Databases]\r\nLoad = localhost:%s\r\n' "$work/load.fdb" > "$work/aliases.ini"

# The site runs a wrapper that records each request process's peak memory;
# the program itself lies beside it, so the site's alias file is its own.
cat > "$work/wrapper" <<WRAPPER
#!/bin/sh
here=\$(dirname "\$0")
/usr/bin/time -f %M -a -o "$work/rss.log" "\$here/webscope.real" "\$@"
WRAPPER
chmod 755 "$work/wrapper"
bash "$root/scripts/webscope-serve.sh" start --port "$port" --site "$work/site" --aliases "$work/aliases.ini" \
  --program "$work/wrapper" >/dev/null
install -m 755 "$build/bin/webscope" "$work/site/htdocs/webscope.real"
touch "$work/rss.log"
chmod 666 "$work/rss.log"
url=http://127.0.0.1:$port/Webscope.exe
form="Databases=Load&Old_Database=Load&tables=T"

curl -s -o "$work/expected.html" --data-binary "$form" "$url"
expected=$(wc -c < "$work/expected.html")
tail -c 9 "$work/expected.html" | grep -q '</html>' || { echo "the first page is not whole" >&2; exit 1; }
: > "$work/rss.log"

client() { # writes "status bytes whole" per request until the time is up
  local end=$1 page
  page=$(mktemp "$work/page-XXXXXX")
  while (($(date +%s) < end)); do
    local status
    status=$(curl -s -o "$page" -w '%{http_code}' --data-binary "$form" "$url" || echo 000)
    local whole=no
    tail -c 9 "$page" | grep -q '</html>' && whole=yes
    echo "$status $(wc -c < "$page") $whole"
  done
}
end=$(($(date +%s) + duration))
start=$(seconds)
for _ in $(seq "$clients"); do client "$end" >> "$work/requests.log" & done
wait
finish=$(seconds)

total=$(wc -l < "$work/requests.log")
failed=$(awk -v n="$expected" '$1 != 200 || $2 != n || $3 != "yes"' "$work/requests.log" | wc -l)
first=$(head -n "$clients" "$work/rss.log" | median)
last=$(tail -n "$clients" "$work/rss.log" | median)
{
  echo "Webscope under load, lighttpd + mod_cgi, local Firebird server, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
  echo "Reproduce: bash bench/webscope/load.sh"
  echo "$clients clients at once for ${duration} s on a table of $rows rows (page $expected bytes)"
  echo "requests: $total, failed or not whole: $failed, requests/s: $(awk -v n="$total" -v a="$start" -v b="$finish" 'BEGIN {printf "%.1f", n / (b - a)}')"
  echo "peak resident memory per request process (median KB): first $clients requests $first, last $clients requests $last"
} | tee "$here/load-results.txt"
# Each request is a process of its own: its memory must not grow with the
# requests before it (a few pages of the allocator's and the loader's own are noise).
[ "$failed" -eq 0 ] && awk -v a="$first" -v b="$last" 'BEGIN {exit !(b <= a * 1.05)}'
