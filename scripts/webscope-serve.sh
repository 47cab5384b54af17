#!/usr/bin/env bash
# Serves Webscope through lighttpd (mod_cgi) on 127.0.0.1.
#
#   webscope-serve.sh start  [--port N] [--aliases FILE] [--site DIR] [--program FILE]
#   webscope-serve.sh stop   [--site DIR]
#   webscope-serve.sh status [--site DIR]
#
# The site folder gets the program as Webscope.exe (the name its page posts
# to), the alias file beside it, the web server's configuration and its log.
# Each request is its own process and the embedded engine holds a database
# file for one process at a time, so aliases that name a plain file path are
# served through the local Firebird server ("localhost:" and the path; the
# file is handed to the server's user). The server login reaches the program
# only, through the CGI environment: ISC_USER and ISC_PASSWORD when set,
# otherwise the package's SYSDBA login.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

command=${1:-}
shift || true
port=8080
aliases=$build/bin/Firebird_Aliases.ini
site=$build/webscope-site
program=$build/bin/webscope
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=$2; shift 2 ;;
    --aliases) aliases=$2; shift 2 ;;
    --site) site=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    *) echo "webscope-serve.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
run=$site/run
pidfile=$run/lighttpd.pid

running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

stop() {
  if running; then
    local pid
    pid=$(cat "$pidfile")
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    echo "Stopped Webscope's web server"
  fi
  rm -f "$pidfile"
}

# Writes the alias file for the site: plain paths go through the local server.
serve_aliases() {
  local in_databases=0 line name location
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*\[(.*)\][[:space:]]*$ ]]; then
      [ "${BASH_REMATCH[1],,}" = databases ] && in_databases=1 || in_databases=0
    elif [ $in_databases = 1 ] && [[ $line =~ ^([^=]*)=[[:space:]]*(/.*)$ ]]; then
      name=${BASH_REMATCH[1]}
      location=${BASH_REMATCH[2]%"${BASH_REMATCH[2]##*[![:space:]]}"}
      if [ -f "$location" ] && [ "$(id -u)" = 0 ]; then
        chown firebird:firebird "$location"
      fi
      line="${name}= localhost:$location"
    fi
    printf '%s\r\n' "$line"
  done < "$1"
}

config_string() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}

login() {
  local user=${ISC_USER:-} password=${ISC_PASSWORD:-} file=/etc/firebird/3.0/SYSDBA.password
  if [ -z "$password" ] && [ -r "$file" ]; then
    user=$(sed -n 's/^ISC_USER="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$file")
    password=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$file")
  fi
  printf '"ISC_USER" => %s, "ISC_PASSWORD" => %s' "$(config_string "${user:-SYSDBA}")" "$(config_string "$password")"
}

start() {
  [ -x "$program" ] || { echo "webscope-serve.sh: no program at $program (build first)" >&2; exit 1; }
  stop >/dev/null
  mkdir -p "$site/htdocs" "$run"
  install -m 755 "$program" "$site/htdocs/Webscope.exe"
  if [ -f "$aliases" ]; then
    serve_aliases "$aliases" > "$site/htdocs/Firebird_Aliases.ini"
  else
    echo "webscope-serve.sh: no alias file at $aliases; the page will list no databases" >&2
    : > "$site/htdocs/Firebird_Aliases.ini"
  fi
  chmod 644 "$site/htdocs/Firebird_Aliases.ini"
  chmod 755 "$site" "$site/htdocs"

  local user_lines=""
  if [ "$(id -u)" = 0 ]; then
    user_lines='server.username = "www-data"
server.groupname = "www-data"'
    chown www-data "$run"
  fi
  local config=$run/lighttpd.conf
  ( umask 077; cat > "$config" <<CONF
server.document-root = $(config_string "$site/htdocs")
server.bind = "127.0.0.1"
server.port = $port
server.pid-file = $(config_string "$pidfile")
server.errorlog = $(config_string "$run/error.log")
$user_lines
server.modules = ("mod_cgi", "mod_setenv")
cgi.assign = (".exe" => "")
index-file.names = ("Webscope.exe")
setenv.add-environment = ($(login))
CONF
  )
  bash "$root/scripts/firebird-server.sh" start >/dev/null
  lighttpd -f "$config"
  for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "Webscope is served at http://127.0.0.1:$port/Webscope.exe"
      return 0
    fi
    sleep 0.1
  done
  echo "webscope-serve.sh: the web server did not start; see $run/error.log" >&2
  exit 1
}

case $command in
  start) start ;;
  stop) stop ;;
  status)
    if running; then echo "Webscope's web server is running (pid $(cat "$pidfile"))"; else echo "stopped"; exit 3; fi ;;
  *) echo "usage: webscope-serve.sh start|stop|status [--port N] [--aliases FILE] [--site DIR] [--program FILE]" >&2
     exit 2 ;;
esac
