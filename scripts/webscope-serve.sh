#!/usr/bin/env bash
# Serves Webscope through lighttpd (mod_cgi, or mod_fastcgi) on 127.0.0.1.
#
#   webscope-serve.sh start  [--port N] [--aliases FILE] [--site DIR] [--program FILE] [--settings FILE]
#                            [--reader NAME] [--fastcgi [--processes N]]
#   webscope-serve.sh stop   [--site DIR]
#   webscope-serve.sh status [--site DIR]
#
# The site folder gets the program as Webscope.exe (the name its page posts
# to) in its document root, and outside it the alias file (found through
# XDG_CONFIG_HOME; the web server also refuses any .ini), the web server's
# configuration and its log. Each request is its own process; with --fastcgi
# the web server starts N processes (2 unless --processes says) that answer
# request after request, keeping their database connections. Aliases that
# name a plain file path are opened with the embedded engine, which shares
# the file with the suite's other programs (and with the local server)
# through the engine's lock folder: the web server's user is granted, by
# access-control entries, those database files and that folder only (never
# the firebird group, which holds the server's security database); stop takes
# the grants back. "localhost:" aliases go through the local Firebird server,
# started here when the alias file has one; the server login reaches the
# program only, through the CGI environment: ISC_USER and ISC_PASSWORD when
# set, otherwise the package's SYSDBA login. With --reader NAME the program
# logs in as NAME instead, a server user made (or given a new password) here
# with the password in WEBSCOPE_READER_PASSWORD, that holds SELECT on the
# tables of the server aliases' databases and nothing else; stop revokes its
# grants and drops it. Its password reaches only the program's environment.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

command=${1:-}
shift || true
port=8080
aliases=$build/bin/Firebird_Aliases.ini
site=$build/webscope-site
program=$build/bin/webscope
settings=
reader=
fastcgi=0
processes=2
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=$2; shift 2 ;;
    --aliases) aliases=$2; shift 2 ;;
    --site) site=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --reader) reader=$2; shift 2 ;;
    --fastcgi) fastcgi=1; shift ;;
    --processes) processes=$2; shift 2 ;;
    *) echo "webscope-serve.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
run=$site/run
pidfile=$run/lighttpd.pid
socket=$run/webscope.socket
config_home=$run/config
grants=$site/granted
reader_record=$site/reader
lock_folder=/tmp/firebird

running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# The FastCGI processes of this site (the web server ends them when it stops).
site_programs() {
  { find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$site/htdocs/Webscope.exe" 2>/dev/null || true; } | cut -d/ -f3
}

stop() {
  if running; then
    local pid programs
    pid=$(cat "$pidfile")
    programs=$(site_programs)
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    for pid in $programs; do
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    echo "Stopped Webscope's web server"
  fi
  rm -f "$pidfile"
  revoke_grants
  drop_reader
  rm -rf "$config_home" "$run/cache" "$run/lighttpd.conf" "$socket"* "$site/htdocs/Webscope.exe" "$site/htdocs/Webscope.ini"
}

web_user=www-data

# The site's alias file: the given one; each plain-path database file in it
# is granted to the web server's user.
serve_aliases() {
  local in_databases=0 line location
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*\[(.*)\][[:space:]]*$ ]]; then
      [ "${BASH_REMATCH[1],,}" = databases ] && in_databases=1 || in_databases=0
    elif [ $in_databases = 1 ] && [[ $line =~ ^[^=]*=[[:space:]]*(/.*)$ ]]; then
      location=${BASH_REMATCH[1]%"${BASH_REMATCH[1]##*[![:space:]]}"}
      [ -f "$location" ] && grant_database "$location"
    fi
    printf '%s\r\n' "$line"
  done < "$1"
}

# Grants (recorded in $grants, one "entry path" a line, for stop to take back).
grant() {
  [ "$(id -u)" = 0 ] || return 0
  setfacl -m "$1" "$2" && printf '%s %s\n' "$1" "$2" >> "$grants"
}

# A database file: read and write for the web server's user, and passage
# through each folder above it that the user could not pass.
grant_database() {
  local folder
  folder=$(dirname "$1")
  while [ "$folder" != / ]; do
    runuser -u "$web_user" -- test -x "$folder" 2>/dev/null || grant "u:$web_user:x" "$folder"
    folder=$(dirname "$folder")
  done
  grant "u:$web_user:rw" "$1"
}

# The embedded engine's lock folder, its files and those made in it later.
grant_lock_folder() {
  [ "$(id -u)" = 0 ] || return 0
  [ -d "$lock_folder" ] || install -d -o firebird -g firebird -m 0770 "$lock_folder"
  grant "u:$web_user:rwx" "$lock_folder"
  grant "d:u:$web_user:rw" "$lock_folder"
  grant "d:g:firebird:rw" "$lock_folder" # what the web server makes there stays shared
  local file
  for file in "$lock_folder"/*; do
    # A lock file that goes away meanwhile needs no grant; one that stays is tried again, aloud.
    [ -f "$file" ] && { grant "u:$web_user:rw" "$file" 2>/dev/null || [ ! -e "$file" ] || grant "u:$web_user:rw" "$file"; }
  done
}

revoke_grants() {
  [ -f "$grants" ] || return 0
  local entry path
  while read -r entry path; do
    entry=${entry%:*}
    [ -e "$path" ] && setfacl -x "$entry" "$path" 2>/dev/null || true
  done < "$grants"
  if [ -d "$lock_folder" ]; then
    find "$lock_folder" -maxdepth 1 -type f -exec setfacl -x "u:$web_user" {} + 2>/dev/null || true
  fi
  rm -f "$grants"
}

# Whether the alias file names a database through a server ("host:path").
uses_server() {
  grep -Eqi '^[^=;#[]*=[[:space:]]*[a-z0-9.-]+(/[0-9]+)?:' "$1"
}

# Older versions of this script put the web server's user into the firebird
# group, which opens the server's security database to it: undone here.
leave_firebird_group() {
  [ "$(id -u)" = 0 ] || return 0
  if id -nG "$web_user" | tr ' ' '\n' | grep -qx firebird; then
    gpasswd -d "$web_user" firebird >/dev/null
    echo "Removed $web_user from the firebird group (it opened the server's security database)"
  fi
}

config_string() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}

# The administrator's login: ISC_USER and ISC_PASSWORD when set, else the
# package's SYSDBA login. Sets admin_user and admin_password.
admin_login() {
  local file=/etc/firebird/3.0/SYSDBA.password
  admin_user=${ISC_USER:-}
  admin_password=${ISC_PASSWORD:-}
  if [ -z "$admin_password" ] && [ -r "$file" ]; then
    admin_user=$(sed -n 's/^ISC_USER="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$file")
    admin_password=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$file")
  fi
  admin_user=${admin_user:-SYSDBA}
}

# The program's environment: the server login, and the folders of the site's
# alias file and engine root.
program_environment() {
  printf '%s, "XDG_CACHE_HOME" => %s, "XDG_CONFIG_HOME" => %s' "$(login)" "$(config_string "$run/cache")" \
    "$(config_string "$config_home")"
}

# How the web server runs the program: a process per request (CGI), or
# FastCGI processes that it starts with the same environment and nothing of
# its own.
program_config() {
  if [ "$fastcgi" = 0 ]; then
    cat <<CONF
cgi.assign = (".exe" => "")
setenv.add-environment = ($(program_environment))
CONF
    return
  fi
  cat <<CONF
fastcgi.server = (".exe" => ((
  "socket" => $(config_string "$socket"),
  "bin-path" => $(config_string "$site/htdocs/Webscope.exe"),
  "max-procs" => $processes,
  "bin-copy-environment" => ("PATH"),
  "bin-environment" => ($(program_environment))
)))
CONF
}

login() {
  if [ -n "$reader" ]; then
    printf '"ISC_USER" => %s, "ISC_PASSWORD" => %s' "$(config_string "$reader")" \
      "$(config_string "$WEBSCOPE_READER_PASSWORD")"
    return
  fi
  admin_login
  printf '"ISC_USER" => %s, "ISC_PASSWORD" => %s' "$(config_string "$admin_user")" "$(config_string "$admin_password")"
}

# Runs SQL (standard input) on a server database as the administrator.
admin_sql() {
  admin_login
  ISC_USER=$admin_user ISC_PASSWORD=$admin_password isql-fb -q -bail "$1"
}

# The server aliases' locations ("host:path") in the alias file.
server_locations() {
  sed -n 's/\r$//; s/^[^=;#[]*=[[:space:]]*\([A-Za-z0-9.-]*\(\/[0-9]*\)\{0,1\}:.*[^[:space:]]\)[[:space:]]*$/\1/p' "$1"
}

sql_text() {
  printf "'%s'" "${1//\'/\'\'}"
}

# The reader: a server user holding SELECT on each user table of each server
# alias's database; recorded for stop.
make_reader() {
  [ -n "$reader" ] || return 0
  [[ $reader =~ ^[A-Za-z][A-Za-z0-9_]*$ ]] || { echo "webscope-serve.sh: the reader's name must be a plain identifier" >&2; exit 2; }
  [ -n "${WEBSCOPE_READER_PASSWORD:-}" ] || { echo "webscope-serve.sh: --reader needs WEBSCOPE_READER_PASSWORD" >&2; exit 2; }
  local location first=1 tables
  while IFS= read -r location; do
    [ -n "$location" ] || continue
    if [ $first = 1 ]; then
      printf 'create or alter user %s password %s;\ncommit;\n' "$reader" "$(sql_text "$WEBSCOPE_READER_PASSWORD")" |
        admin_sql "$location" >/dev/null
      printf 'name %s\nuser %s\n' "$reader" "$location" > "$reader_record"
      first=0
    fi
    tables=$(printf 'set heading off;\nselect trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and rdb$view_blr is null;\n' |
      admin_sql "$location" | sed 's/[[:space:]]*$//; /^$/d')
    { while IFS= read -r table; do
        printf 'grant select on "%s" to user %s;\n' "${table//\"/\"\"}" "$reader"
      done <<< "$tables"
      echo "commit;"
    } | admin_sql "$location" >/dev/null
    echo "grants $location" >> "$reader_record"
  done < <(server_locations "$1")
}

drop_reader() {
  [ -f "$reader_record" ] || return 0
  local kind location name
  name=$(sed -n 's/^name //p' "$reader_record")
  while read -r kind location; do
    [ "$kind" = grants ] && printf 'revoke all on all from user %s;\ncommit;\n' "$name" | admin_sql "$location" >/dev/null 2>&1 || true
  done < "$reader_record"
  location=$(sed -n 's/^user //p' "$reader_record")
  [ -z "$location" ] || printf 'drop user %s;\ncommit;\n' "$name" | admin_sql "$location" >/dev/null 2>&1 || true
  rm -f "$reader_record"
}

start() {
  [ -x "$program" ] || { echo "webscope-serve.sh: no program at $program (build first)" >&2; exit 1; }
  stop >/dev/null
  mkdir -p "$site/htdocs" "$run"
  install -m 755 "$program" "$site/htdocs/Webscope.exe"
  # Webscope's own settings (paging, links) lie beside it; .ini is not served.
  [ -z "$settings" ] || install -m 644 "$settings" "$site/htdocs/Webscope.ini"
  local alias_copy=$config_home/firebird-table-tools/Firebird_Aliases.ini
  rm -f "$site/htdocs/Firebird_Aliases.ini"
  mkdir -p "$(dirname "$alias_copy")"
  if [ "$(id -u)" = 0 ]; then
    leave_firebird_group
    grant_lock_folder
  fi
  if [ -f "$aliases" ]; then
    serve_aliases "$aliases" > "$alias_copy"
  else
    echo "webscope-serve.sh: no alias file at $aliases; the page will list no databases" >&2
    : > "$alias_copy"
  fi
  chmod 644 "$alias_copy"
  chmod 755 "$site" "$site/htdocs" "$config_home" "$(dirname "$alias_copy")"

  # The engine root that lets the program share database files is made in
  # the cache folder of the program's user.
  mkdir -p "$run/cache"
  local user_lines=""
  if [ "$(id -u)" = 0 ]; then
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
server.modules = ("mod_access", $([ "$fastcgi" = 1 ] && echo '"mod_fastcgi"' || echo '"mod_cgi", "mod_setenv"'), "mod_deflate")
url.access-deny = (".ini", "~")
deflate.mimetypes = ("text/html")
deflate.allowed-encodings = ("br", "gzip", "deflate")
index-file.names = ("Webscope.exe")
$(program_config)
CONF
  )
  if uses_server "$alias_copy"; then
    bash "$root/scripts/firebird-server.sh" start >/dev/null
    make_reader "$alias_copy"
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
  start)
    [[ $processes =~ ^[1-9][0-9]*$ ]] || { echo "webscope-serve.sh: --processes needs a whole number from 1" >&2; exit 2; }
    start ;;
  stop) stop ;;
  status)
    if running; then echo "Webscope's web server is running (pid $(cat "$pidfile"))"; else echo "stopped"; exit 3; fi ;;
  *) echo "usage: webscope-serve.sh start|stop|status [--port N] [--aliases FILE] [--site DIR] [--program FILE] [--settings FILE] [--reader NAME] [--fastcgi [--processes N]]" >&2
     exit 2 ;;
esac
