#!/usr/bin/env bash
# Serves Webscope through lighttpd (mod_cgi) on 127.0.0.1.
#
#   webscope-serve.sh start  [--port N] [--aliases FILE] [--site DIR] [--program FILE]
#   webscope-serve.sh stop   [--site DIR]
#   webscope-serve.sh status [--site DIR]
#
# The site folder gets the program as Webscope.exe (the name its page posts
# to), the alias file beside it, the web server's configuration and its log.
# Each request is its own process. Aliases that name a plain file path are
# opened with the embedded engine, which shares the file with the suite's
# other programs (and with the local server) through the engine's lock
# folder: the web server's user joins the firebird group, as every user of a
# shared database does, and the database file is made writable for that
# group. "localhost:" aliases go through the local Firebird server, started
# here when the alias file has one; the server login reaches the program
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

web_user=www-data

# The site's alias file: the given one, with each plain-path database file
# opened to the firebird group.
serve_aliases() {
  local in_databases=0 line location
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*\[(.*)\][[:space:]]*$ ]]; then
      [ "${BASH_REMATCH[1],,}" = databases ] && in_databases=1 || in_databases=0
    elif [ $in_databases = 1 ] && [[ $line =~ ^[^=]*=[[:space:]]*(/.*)$ ]]; then
      location=${BASH_REMATCH[1]%"${BASH_REMATCH[1]##*[![:space:]]}"}
      share_with_group "$location"
    fi
    printf '%s\r\n' "$line"
  done < "$1"
}

share_with_group() {
  [ -f "$1" ] && [ "$(id -u)" = 0 ] || return 0
  chgrp firebird "$1" && chmod g+rw "$1"
}

# Whether the alias file names a database through a server ("host:path").
uses_server() {
  grep -Eqi '^[^=;#[]*=[[:space:]]*[a-z0-9.-]+(/[0-9]+)?:' "$1"
}

# The web server's user joins the firebird group: the embedded engine's lock
# folder (/tmp/firebird) is open to that group only.
join_firebird_group() {
  [ "$(id -u)" = 0 ] || return 0
  if ! id -nG "$web_user" | tr ' ' '\n' | grep -qx firebird; then
    usermod -a -G firebird "$web_user"
    echo "Added $web_user to the firebird group (for the embedded engine's lock folder)"
  fi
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

  # The engine root that lets the program share database files is made in
  # the cache folder of the program's user.
  mkdir -p "$run/cache"
  local user_lines=""
  if [ "$(id -u)" = 0 ]; then
    join_firebird_group
    user_lines="server.username = \"$web_user\"
server.groupname = \"$web_user\""
    chown "$web_user" "$run" "$run/cache"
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
setenv.add-environment = ($(login), "XDG_CACHE_HOME" => $(config_string "$run/cache"))
CONF
  )
  if uses_server "$site/htdocs/Firebird_Aliases.ini"; then
    bash "$root/scripts/firebird-server.sh" start >/dev/null
  fi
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
