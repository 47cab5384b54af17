# shellcheck shell=bash
# lighttpd's configuration for the site, the site's alias file and
# Webscope's own settings.

# A text as a string of lighttpd's configuration, which knows no escape
# but \": a text that it cannot carry whole is refused.
config_string() {
  [[ $1 != *[\"\\]* && $1 != *[[:cntrl:]]* ]] ||
    fail "lighttpd's configuration cannot carry \"$1\" (a quote, backslash or control character); choose another path"
  printf '"%s"' "$1"
}

# Webscope.ini beside the program: the given settings, with --page-size as
# the page size of [Paging]; neither given, none.
write_settings() { # file
  [ -n "$settings$page_size" ] || return 0
  local line section= in_paging=0
  {
    if [ -n "$settings" ]; then
      while IFS= read -r line || [ -n "$line" ]; do
        line=${line%$'\r'}
        if [[ $line =~ ^[[:space:]]*\[(.*)\][[:space:]]*$ ]]; then
          section=${BASH_REMATCH[1],,}
          [ "$section" = paging ] && in_paging=1 || in_paging=0
        elif [ -n "$page_size" ] && [ "$section" = paging ] && [[ ${line,,} =~ ^[[:space:]]*pagesize[[:space:]]*= ]]; then
          continue
        fi
        printf '%s\r\n' "$line"
        [ "$in_paging" = 0 ] || [ -z "$page_size" ] || { printf 'PageSize=%s\r\n' "$page_size"; in_paging=2; }
      done < "$settings"
    fi
    [ -z "$page_size" ] || grep -qi '^[[:space:]]*\[paging\]' "${settings:-/dev/null}" ||
      printf '[Paging]\r\nPageSize=%s\r\n' "$page_size"
  } > "$1"
  chmod 644 "$1"
}

# The site's alias file: a copy of the given one (none: an empty one); each
# plain-path database file in it is granted to the program's user.
serve_aliases() { # given copy
  if [ ! -f "$1" ]; then
    say "no alias file at $1; the page will list no databases"
    : > "$2"
    chmod 644 "$2"
    return 0
  fi
  local in_databases=0 line location
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*\[(.*)\][[:space:]]*$ ]]; then
      [ "${BASH_REMATCH[1],,}" = databases ] && in_databases=1 || in_databases=0
    elif [ $in_databases = 1 ] && [[ $line =~ ^[^=]*=[[:space:]]*(/.*)$ ]]; then
      location=${BASH_REMATCH[1]%"${BASH_REMATCH[1]##*[![:space:]]}"}
      [ ! -f "$location" ] || grant_database "$location"
    fi
    printf '%s\r\n' "$line"
  done < "$1" > "$2"
  chmod 644 "$2"
}

# Whether the alias file names a database through a server ("host:path").
uses_server() {
  grep -Eqi '^[^=;#[]*=[[:space:]]*[a-z0-9.-]+(/[0-9]+)?:' "$1"
}

# The program's environment, as lighttpd's list of pairs or as NAME=value
# words: its alias file and engine root, its login file when it has one,
# and the site it belongs to (which stop looks for).
program_environment() {
  printf '%s\n' "XDG_CONFIG_HOME=$config_home" "XDG_CACHE_HOME=$cache" "WEBSCOPE_SITE=$site"
  [ ! -f "$login_file" ] || printf '%s\n' "WEBSCOPE_LOGIN_FILE=$login_file"
}
program_environment_config() {
  local pair separator=
  while IFS= read -r pair; do
    printf '%s%s => %s' "$separator" "$(config_string "${pair%%=*}")" "$(config_string "${pair#*=}")"
    separator=', '
  done < <(program_environment)
}

# How the web server reaches the program: a process per request (CGI), or
# the FastCGI processes' socket.
program_config() {
  if [ "$fastcgi" = 0 ]; then
    printf 'cgi.assign = (".exe" => "")\nsetenv.add-environment = (%s)\n' "$(program_environment_config)"
  else
    printf 'fastcgi.server = (".exe" => (("socket" => %s)))\n' "$(config_string "$socket")"
  fi
}

# Requests are held to the program's own limit (1 MB, refused before any
# of the body is stored), and a client that stops sending its request or
# reading the answer is dropped.
write_lighttpd_config() {
  local user_lines=
  as_root && user_lines="server.username = \"$web_user\"
server.groupname = \"$web_user\""
  (
    umask 077
    cat > "$run/lighttpd.conf" <<CONF
server.document-root = $(config_string "$htdocs")
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = $(config_string "$run/error.log")
$user_lines
server.modules = ("mod_access", $([ "$fastcgi" = 1 ] && echo '"mod_fastcgi"' || echo '"mod_cgi", "mod_setenv"'), "mod_deflate")
server.max-request-size = 1024
server.max-read-idle = 15
server.max-write-idle = 30
server.max-keep-alive-idle = 5
url.access-deny = (".ini", "~")
deflate.mimetypes = ("text/html")
deflate.allowed-encodings = ("br", "gzip", "deflate")
index-file.names = ("Webscope.exe")
$(program_config)
CONF
  )
}
