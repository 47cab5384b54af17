# shellcheck shell=bash
# The site folder, the record that all sites share, and failures.
#
# A site folder holds, all of it root's unless said:
#   htdocs/            Webscope.exe (the name its page posts to) and Webscope.ini
#   run/lighttpd.conf  the web server's configuration
#   run/config/        the alias file (the program finds it through XDG_CONFIG_HOME)
#   run/cache/         the program's engine root (the program's user's own)
#   run/login          the server login (the program's user's own, mode 600)
#   run/webscope.socket  the FastCGI processes' socket
#   run/error.log      the web server's log (the web server's user writes it)
#   run/start.log, run/fastcgi.log  what the web server and spawn-fcgi said at start
# Nothing else in it is writable by the web server's user. What several sites
# share (access-control entries, server users) is recorded once for all of
# them in $record, under a lock that each start and stop holds.

web_user=www-data

say() { echo "webscope-serve.sh: $*" >&2; }
fail() { say "$*"; exit 1; }
usage_error() { say "$*"; exit 2; }

# Any command that fails ends the run with a message naming it.
failed_at() { # status command file line
  trap - ERR
  say "\"$2\" failed with status $1 (${3##*/}, line $4)"
  exit 1
}
set -E
trap 'failed_at $? "$BASH_COMMAND" "${BASH_SOURCE[0]}" "$LINENO"' ERR

# A start that fails takes back what it set up.
undo_if_start_fails() {
  starting=1
  trap 'undo_failed_start $?' EXIT
}
undo_failed_start() {
  [ "$1" != 0 ] && [ "${starting:-0}" = 1 ] || return 0
  starting=0
  trap - ERR
  set +e
  stop_site >/dev/null
  say "nothing of this start is left set up"
}
start_succeeded() { starting=0; }

as_root() { [ "$(id -u)" = 0 ]; }

site_paths() {
  site=$(realpath -m -- "$site")
  htdocs=$site/htdocs
  run=$site/run
  config_home=$run/config
  alias_copy=$config_home/firebird-table-tools/Firebird_Aliases.ini
  cache=$run/cache
  login_file=$run/login
  socket=$run/webscope.socket
  if as_root; then
    record=/var/lib/webscope-serve
  else
    record=${XDG_STATE_HOME:-$HOME/.local/state}/webscope-serve
  fi
}

# Holds the shared record's lock until the script ends (a daemon started
# meanwhile is given no copy of it).
hold_site_record() {
  mkdir -p -m 700 "$record"
  exec {record_lock}>>"$record/lock"
  flock -w 300 "$record_lock" || fail "another start or stop has held $record/lock for 5 minutes"
  touch "$record/grants" "$record/readers"
  forget_vanished_sites
}

# A site whose folder is gone (removed without a stop) and of which no
# process runs gives back what it held.
forget_vanished_sites() {
  local gone
  while IFS= read -r gone; do
    [ -n "$gone" ] && [ ! -d "$gone" ] || continue
    ! grep -qzxF -- "WEBSCOPE_SITE=$gone" /proc/[0-9]*/environ 2>/dev/null || continue
    release_grants "$gone" || true
    release_readers "$gone" || true
  done < <({ cut -f1 "$record/grants"; awk -F'\t' '$1 == "uses" {print $3}' "$record/readers"; } | sort -u)
}

check_start_options() {
  [[ $port =~ ^[1-9][0-9]*$ ]] && [ "$port" -le 65535 ] || usage_error "--port needs a port number"
  [[ $processes =~ ^[1-9][0-9]*$ ]] || usage_error "--processes needs a whole number from 1"
  [ -z "$page_size" ] || [[ $page_size =~ ^[1-9][0-9]*$ ]] || usage_error "--page-size needs a whole number from 1"
  [ -x "$program" ] || fail "no program at $program (build first)"
  [ -z "$settings" ] || [ -f "$settings" ] || fail "no settings file at $settings"
}

# The site's folders, fresh and root's (a symbolic link in their place is refused).
lay_out_site() {
  local folder
  # A run folder that is not root's (as earlier versions left it) goes whole.
  if [ -d "$run" ] && as_root && [ "$(stat -c %u "$run")" != 0 ]; then rm -rf "$run"; fi
  for folder in "$site" "$htdocs" "$run" "$config_home" "${alias_copy%/*}"; do
    [ ! -L "$folder" ] || fail "$folder is a symbolic link; the site's folders must be folders"
    mkdir -p "$folder"
    ! as_root || chown root:root "$folder"
    chmod 755 "$folder"
  done
  install -m 755 "$program" "$htdocs/Webscope.exe"
  write_settings "$htdocs/Webscope.ini"
  # The engine root that lets the program share database files is made in
  # the cache folder of the program's user.
  install -d -m 700 ${program_owner:+-o "$program_owner" -g "$program_group"} "$cache"
  [ -f "$run/error.log" ] && [ ! -L "$run/error.log" ] || { rm -f "$run/error.log"; : > "$run/error.log"; }
  ! as_root || chown -h "$web_user:$web_user" "$run/error.log"
  chmod 600 "$run/error.log"
}

# Everything the site started ends, its grants and readers are given back
# (those that another running site still uses stay), and what start made
# goes. A step that cannot be undone is said, kept in the record, and tried
# again by the next stop.
stop_site() {
  local undone=1
  end_site_processes
  release_grants "$site" || undone=0
  release_readers "$site" || undone=0
  if [ -d "$run" ] && [ ! -L "$run" ]; then
    find "$run" -mindepth 1 -maxdepth 1 ! -name '*.log' -exec rm -rf {} +
  fi
  rm -f "$htdocs/Webscope.exe" "$htdocs/Webscope.ini"
  [ "$undone" = 1 ] || fail "the site is stopped, but not all of it is undone; run stop again once the cause is mended"
}
