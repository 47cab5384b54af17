#!/usr/bin/env bash
# Webscope's FastCGI mode against its CGI mode, side by side in one run,
# through the real deployment (lighttpd, the local Firebird server), on the
# page of a 1,000-row table: wrk (Debian's package, installed when missing)
# sends the form from 32 connections for 30 s to each mode in turn, and
# every answer must be the whole page (status 200, the length of the first
# page). Then one FastCGI process's resident memory after its first 100
# requests and after 10,000. Writes fastcgi-results.txt beside this script.
#
#   bash bench/webscope/fastcgi.sh                 (after scripts/build.sh, as root)
#   CLIENTS=8 SECONDS_=5 REQUESTS=1000 bash bench/webscope/fastcgi.sh   (a quick try)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
source "$(dirname "$0")/site.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
clients=${CLIENTS:-32}
duration=${SECONDS_:-30}
requests=${REQUESTS:-10000}
rows=1000

command -v wrk >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wrk >/dev/null
prepare_served_bench webscope-fastcgi
sites=(cgi fastcgi memory)
trap 'for s in "${sites[@]}"; do bash "$root/scripts/webscope-serve.sh" stop --site "$work/$s" >/dev/null || true; done; rm -rf "$work"' EXIT

make_table_db "localhost:$work/load.fdb" "$rows"
printf '[Databases]\r\nLoad = localhost:%s\r\n' "$work/load.fdb" > "$work/aliases.ini"
form="Databases=Load&Old_Database=Load&tables=T"

serve() { # site port [serve script options...]
  local site=$1 site_port=$2
  shift 2
  bash "$root/scripts/webscope-serve.sh" start --port "$site_port" --site "$work/$site" --aliases "$work/aliases.ini" \
    --program "$build/bin/webscope" "$@" >/dev/null
}

free_port() {
  local candidate=
  while [ -z "$candidate" ]; do
    candidate=$((20000 + RANDOM % 20000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then candidate=; fi
  done
  echo "$candidate"
}

# wrk's script: the form as POST; an answer that is not the whole page counts as bad.
cat > "$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = os.getenv("FORM")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
local expected = tonumber(os.getenv("PAGE_BYTES"))
local limit = tonumber(os.getenv("LIMIT") or "0")
local threads = {}
bad = 0
answered = 0
function setup(thread) table.insert(threads, thread) end
function response(status, headers, body)
  answered = answered + 1
  if status ~= 200 or #body ~= expected or body:sub(-9) ~= "</html>\r\n" then bad = bad + 1 end
  if limit > 0 and answered >= limit then wrk.thread:stop() end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  io.write(string.format("bad %d\n", total))
end
LUA

cgi_port=$port
fastcgi_port=$(free_port)
memory_port=$(free_port)
serve cgi "$cgi_port"
serve fastcgi "$fastcgi_port" --fastcgi --processes "$(nproc)"
serve memory "$memory_port" --fastcgi --processes 1

curl -s -o "$work/expected.html" --data-binary "$form" "http://127.0.0.1:$cgi_port/Webscope.exe"
page_bytes=$(wc -c < "$work/expected.html")
[ "$(grep -o '<TR>' "$work/expected.html" | wc -l)" = $((rows + 1)) ] || { echo "the page does not hold the table" >&2; exit 1; }
curl -s --data-binary "$form" "http://127.0.0.1:$fastcgi_port/Webscope.exe" | cmp -s - "$work/expected.html" ||
  { echo "the FastCGI page differs from the CGI page" >&2; exit 1; }
export FORM=$form PAGE_BYTES=$page_bytes

load() { # port [wrk options...]: "requests per second, requests, bad answers, socket errors"
  local site_port=$1
  shift
  wrk -t 2 -c "$clients" --timeout 60s -s "$work/post.lua" "$@" "http://127.0.0.1:$site_port/Webscope.exe" > "$work/wrk.out"
  awk '/^Requests\/sec/ {rate = $2} / requests in / {n = $1} /^bad / {bad = $2}
       /Socket errors/ {gsub(",", ""); errors = $4 + $6 + $8 + $10}
       /Non-2xx/ {bad += $NF}
       END {printf "%s %s %s %d\n", rate, n, bad, errors}' "$work/wrk.out"
}

read -r cgi_rate cgi_n cgi_bad cgi_errors < <(load "$cgi_port" -d "${duration}s")
read -r fcgi_rate fcgi_n fcgi_bad fcgi_errors < <(load "$fastcgi_port" -d "${duration}s")

# One FastCGI process: its memory after 100 requests and after $requests.
memory_pid() {
  local exe
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$work/memory/htdocs/Webscope.exe" ] && { exe=${exe#/proc/}; echo "${exe%/exe}"; return; }
  done
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
pid=$(memory_pid)
for _ in $(seq 100); do curl -s -o /dev/null --data-binary "$form" "http://127.0.0.1:$memory_port/Webscope.exe"; done
rss_first=$(rss_kb "$pid")
clients=4 LIMIT=$(((requests - 100) / 2)) load "$memory_port" -d 3600s > "$work/memory.out"
read -r _ memory_n memory_bad _ < "$work/memory.out"
[ "$(memory_pid)" = "$pid" ] || { echo "the FastCGI process was replaced during the run" >&2; exit 1; }
rss_last=$(rss_kb "$pid")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
{
  echo "Webscope, FastCGI against CGI, lighttpd, local Firebird server, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg) (a shared machine)"
  echo "Reproduce: bash bench/webscope/fastcgi.sh"
  echo "wrk, $clients connections for ${duration} s each, POST of the form for a table of $rows rows (page $page_bytes bytes)"
  echo "CGI:     requests $cgi_n, requests/s $cgi_rate, not the whole page $cgi_bad, socket errors $cgi_errors"
  echo "FastCGI ($(nproc) processes): requests $fcgi_n, requests/s $fcgi_rate, not the whole page $fcgi_bad, socket errors $fcgi_errors"
  echo "FastCGI / CGI requests per second: $(ratio "$fcgi_rate" "$cgi_rate") (goal at least 10)"
  echo "one FastCGI process's resident memory: after 100 requests $rss_first KB, after $((100 + memory_n)) requests $rss_last KB, ratio $(ratio "$rss_last" "$rss_first") (goal at most 1.1), not the whole page $memory_bad"
} | tee "$here/fastcgi-results.txt"
[ "$cgi_bad" = 0 ] && [ "$fcgi_bad" = 0 ] && [ "$memory_bad" = 0 ] && [ "$cgi_errors" = 0 ] && [ "$fcgi_errors" = 0 ] &&
  awk -v a="$fcgi_rate" -v b="$cgi_rate" -v f="$rss_first" -v l="$rss_last" 'BEGIN {exit !(a >= 10 * b && l <= 1.1 * f)}'
