#!/usr/bin/env bash
# Serves Webscope through lighttpd on 127.0.0.1, a process per request (CGI)
# or FastCGI processes that answer request after request.
#
#   webscope-serve.sh start  [--port N] [--aliases FILE] [--site DIR] [--program FILE] [--settings FILE]
#                            [--page-size N] [--reader NAME] [--fastcgi [--processes N]]
#   webscope-serve.sh stop   [--site DIR]
#   webscope-serve.sh status [--site DIR]
#
# The work is split by job, in scripts/serve/:
#   site.sh       the site folder, the record shared by all sites, failures
#   config.sh     lighttpd's configuration and the program's settings
#   grants.sh     access-control entries on database files and the lock folder
#   users.sh      the program's user, its login file, the server's reader
#   processes.sh  starting and ending the web server and the FastCGI processes
# The README's serving sections say what each protects.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
for part in site config grants users processes; do
  source "$root/scripts/serve/$part.sh"
done

command=${1:-}
shift || true
port=8080
aliases=$build/bin/Firebird_Aliases.ini
site=$build/webscope-site
program=$build/bin/webscope
settings=
page_size=
reader=
fastcgi=0
processes=2
usage="usage: webscope-serve.sh start|stop|status [--port N] [--aliases FILE] [--site DIR] [--program FILE] [--settings FILE] [--page-size N] [--reader NAME] [--fastcgi [--processes N]]"
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || [[ $1 == --fastcgi ]] || usage_error "$1 needs a value"
  case $1 in
    --port) port=$2; shift 2 ;;
    --aliases) aliases=$2; shift 2 ;;
    --site) site=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --settings) settings=$2; shift 2 ;;
    --page-size) page_size=$2; shift 2 ;;
    --reader) reader=$2; shift 2 ;;
    --fastcgi) fastcgi=1; shift ;;
    --processes) processes=$2; shift 2 ;;
    *) usage_error "unknown option $1" ;;
  esac
done

start() {
  check_start_options
  site_paths
  config_string "$site" >/dev/null
  hold_site_record
  stop_site >/dev/null
  undo_if_start_fails
  choose_program_user
  lay_out_site
  serve_aliases "$aliases" "$alias_copy"
  if uses_server "$alias_copy"; then
    bash "$root/scripts/firebird-server.sh" start >/dev/null {record_lock}>&-
    make_reader "$alias_copy"
    write_login_file
  fi
  write_lighttpd_config
  start_processes
  start_succeeded
  echo "Webscope is served at http://127.0.0.1:$port/Webscope.exe"
}

stop() {
  site_paths
  hold_site_record
  stop_site
}

case $command in
  start) start ;;
  stop) stop ;;
  status)
    site_paths
    if site_running; then echo "Webscope's web server is running (pid $(site_server_pid))"; else echo "stopped"; exit 3; fi ;;
  *) usage_error "$usage" ;;
esac
