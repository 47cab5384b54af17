#!/usr/bin/env bash
# Webscope's FastCGI mode against its CGI mode, side by side in one run,
# through the real deployment (lighttpd on 127.0.0.1), on the page of a
# 1,000-row table, once through the local Firebird server and once with the
# embedded engine: wrk (Debian's package, installed when missing) sends the
# form from 32 connections for 30 s to each mode in turn, twice, and every
# answer must be the whole page (status 200, the length of the first page). Then
# one FastCGI process's resident memory after its first 100 requests and
# after 10,000. Writes fastcgi-results.txt beside this script.
#
#   bash bench/webscope/fastcgi.sh                 (after scripts/build.sh, as root)
#   CLIENTS=8 SECONDS_=5 REQUESTS=1000 bash bench/webscope/fastcgi.sh   (a quick try)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
source "$(dirname "$0")/site.sh"
clients=${CLIENTS:-32}
duration=${SECONDS_:-30}
requests=${REQUESTS:-10000}
processes=${PROCESSES:-4}
rows=1000

command -v wrk >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wrk >/dev/null
prepare_served_bench webscope-fastcgi
sites=(cgi fastcgi memory)
trap 'for s in "${sites[@]}"; do bash "$root/scripts/webscope-serve.sh" stop --site "$work/$s" >/dev/null || true; done; rm -rf "$work"' EXIT

make_table_db "localhost:$work/load.fdb" "$rows"
mkdir "$work/embedded"
make_table_db "$work/embedded/load.fdb" "$rows"
printf '[Databases]\r\nServer = localhost:%s\r\nEmbedded = %s\r\n' "$work/load.fdb" "$work/embedded/load.fdb" \
  > "$work/aliases.ini"
form() { echo "Databases=$1&Old_Database=$1&tables=T"; }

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

# wrk's script: the form as POST; an answer that is not the whole page counts
# as bad. With LIMIT, the thread stops after that many answers and says so
# in DONE_FILE (wrk itself runs on until its time is up or it is interrupted).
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
  if limit > 0 and answered == limit then
    local file = io.open(os.getenv("DONE_FILE"), "a")
    file:write("done\n")
    file:close()
    wrk.thread:stop()
  end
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
serve fastcgi "$fastcgi_port" --fastcgi --processes "$processes"
serve memory "$memory_port" --fastcgi --processes 1

page_for() { # alias: checks the pages of both modes, sets FORM and PAGE_BYTES for wrk
  export FORM
  FORM=$(form "$1")
  curl -s -o "$work/expected.html" --data-binary "$FORM" "http://127.0.0.1:$cgi_port/Webscope.exe"
  [ "$(grep -o '<TR>' "$work/expected.html" | wc -l)" = $((rows + 1)) ] || { echo "the page of $1 does not hold the table" >&2; exit 1; }
  curl -s --data-binary "$FORM" "http://127.0.0.1:$fastcgi_port/Webscope.exe" | cmp -s - "$work/expected.html" ||
    { echo "the FastCGI page of $1 differs from the CGI page" >&2; exit 1; }
  export PAGE_BYTES
  PAGE_BYTES=$(wc -c < "$work/expected.html")
}

summary() { # of wrk's output: "requests per second, requests, bad answers, socket errors"
  awk '/^Requests\/sec/ {rate = $2} / requests in / {n = $1} /^bad / {bad = $2}
       /Socket errors/ {gsub(",", ""); errors = $4 + $6 + $8 + $10}
       /Non-2xx/ {bad += $NF}
       END {printf "%s %s %s %d\n", rate, n, bad, errors}' "$work/wrk.out"
}

load() { # port
  wrk -t 2 -c "$clients" -d "${duration}s" --timeout 60s -s "$work/post.lua" "http://127.0.0.1:$1/Webscope.exe" > "$work/wrk.out"
  summary
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mean() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (a + b) / 2}'; }
failures=0
# Each mode runs twice, in the order CGI, FastCGI, FastCGI, CGI: a machine
# that grows slower or faster during the run favours neither mode.
side_by_side() { # alias: a line for each mode and their ratio
  local c1_rate c1_n c1_bad c1_errors f1_rate f1_n f1_bad f1_errors
  local c2_rate c2_n c2_bad c2_errors f2_rate f2_n f2_bad f2_errors cgi_rate fcgi_rate
  page_for "$1"
  read -r c1_rate c1_n c1_bad c1_errors < <(load "$cgi_port")
  read -r f1_rate f1_n f1_bad f1_errors < <(load "$fastcgi_port")
  read -r f2_rate f2_n f2_bad f2_errors < <(load "$fastcgi_port")
  read -r c2_rate c2_n c2_bad c2_errors < <(load "$cgi_port")
  cgi_rate=$(mean "$c1_rate" "$c2_rate")
  fcgi_rate=$(mean "$f1_rate" "$f2_rate")
  echo "$1, page $PAGE_BYTES bytes, each mode twice (CGI, FastCGI, FastCGI, CGI):"
  echo "  CGI:     requests $((c1_n + c2_n)), requests/s $cgi_rate ($c1_rate then $c2_rate)," \
    "not the whole page $((c1_bad + c2_bad)), socket errors $((c1_errors + c2_errors))"
  echo "  FastCGI ($processes processes): requests $((f1_n + f2_n)), requests/s $fcgi_rate ($f1_rate then $f2_rate)," \
    "not the whole page $((f1_bad + f2_bad)), socket errors $((f1_errors + f2_errors))"
  echo "  FastCGI / CGI requests per second: $(ratio "$fcgi_rate" "$cgi_rate") (goal at least 10)"
  [ $((c1_bad + c1_errors + f1_bad + f1_errors + c2_bad + c2_errors + f2_bad + f2_errors)) = 0 ] ||
    failures=$((failures + 1))
}
side_by_side Server > "$work/server.txt"
side_by_side Embedded > "$work/embedded.txt"

# One FastCGI process: its memory after 100 requests and after $requests,
# through the server (the faster path).
memory_pid() {
  local exe
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$work/memory/htdocs/Webscope.exe" ] && { exe=${exe#/proc/}; echo "${exe%/exe}"; return; }
  done
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
pid=$(memory_pid)
page_for Server
for _ in $(seq 100); do curl -s -o /dev/null --data-binary "$FORM" "http://127.0.0.1:$memory_port/Webscope.exe"; done
rss_first=$(rss_kb "$pid")
export DONE_FILE=$work/done
LIMIT=$((requests - 100)) wrk -t 1 -c 4 -d 3600s --timeout 60s -s "$work/post.lua" \
  "http://127.0.0.1:$memory_port/Webscope.exe" > "$work/wrk.out" &
client=$!
until [ -s "$DONE_FILE" ] || ! kill -0 "$client" 2>/dev/null; do sleep 1; done
kill -INT "$client"
wait "$client" || true
read -r _ memory_n memory_bad _ < <(summary)
[ "$(memory_pid)" = "$pid" ] || { echo "the FastCGI process was replaced during the run" >&2; exit 1; }
rss_last=$(rss_kb "$pid")

{
  echo "Webscope, FastCGI against CGI, lighttpd, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg) (a shared machine)"
  echo "Reproduce: bash bench/webscope/fastcgi.sh"
  echo "wrk, $clients connections for ${duration} s to each mode, twice, POST of the form for a table of $rows rows"
  cat "$work/server.txt" "$work/embedded.txt"
  echo "one FastCGI process ($FORM): resident memory after 100 requests $rss_first KB, after $((100 + memory_n)) requests $rss_last KB, ratio $(ratio "$rss_last" "$rss_first") (goal at most 1.1), not the whole page $memory_bad"
} | tee "$here/fastcgi-results.txt"
[ "$failures" = 0 ] && [ "$memory_bad" = 0 ] && awk -v f="$rss_first" -v l="$rss_last" 'BEGIN {exit !(l <= 1.1 * f)}'
