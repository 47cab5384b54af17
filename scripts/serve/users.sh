# shellcheck shell=bash
# Who the program runs as, the login it reads, and the server's reader.
#
# FastCGI processes run as a system user of their own (webscope), so that
# nothing the web server runs can read their login or their memory; the web
# server's user reaches only their socket. A CGI run is started by the web
# server and so runs as its user. Without root everything runs as the
# caller.
#
# Readers are recorded in $record/readers for all sites, one line each:
#   made TAB NAME TAB - TAB location     a server user this script made
#   uses TAB NAME TAB site TAB location  a site's SELECT grants to it there
# A reader is made by the first site that names it (its password fixed
# then), its grants on a database go when the last site using them stops,
# and it is dropped when no site uses it.

fastcgi_user=webscope

choose_program_user() {
  program_owner=
  if ! as_root; then
    program_user=$(id -un)
    return 0
  fi
  leave_firebird_group
  if [ "$fastcgi" = 1 ]; then
    program_user=$fastcgi_user
    id -u "$program_user" >/dev/null 2>&1 ||
      useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$program_user"
  else
    program_user=$web_user
  fi
  program_owner=$program_user
  program_group=$(id -gn "$program_user")
}

# Older versions of this script put the web server's user into the firebird
# group, which opens the server's security database to it: undone here.
leave_firebird_group() {
  if id -nG "$web_user" | tr ' ' '\n' | grep -qx firebird; then
    gpasswd -d "$web_user" firebird >/dev/null
    say "removed $web_user from the firebird group (it opened the server's security database)"
  fi
}

# The server login, in the login file only the program's user may read:
# the reader's, else the administrator's.
write_login_file() {
  local user password
  if [ -n "$reader" ]; then
    user=$reader
    password=$WEBSCOPE_READER_PASSWORD
  else
    admin_login
    user=$admin_user
    password=$admin_password
  fi
  install -m 600 ${program_owner:+-o "$program_owner" -g "$program_group"} /dev/null "$login_file"
  printf 'user=%s\npassword=%s\n' "$user" "$password" > "$login_file"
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

# Runs SQL (standard input) on a server database as the administrator;
# prints what isql-fb said.
admin_sql() { # location
  admin_login
  ISC_USER=$admin_user ISC_PASSWORD=$admin_password isql-fb -q -bail "$1" 2>&1
}

# The server aliases' locations ("host:path") in the alias file.
server_locations() {
  sed -n 's/\r$//; s/^[^=;#[]*=[[:space:]]*\([A-Za-z0-9.-]*\(\/[0-9]*\)\{0,1\}:.*[^[:space:]]\)[[:space:]]*$/\1/p' "$1"
}

sql_text() {
  printf "'%s'" "${1//\'/\'\'}"
}

reader_record() { echo "$record/readers"; }

reader_lines() { # kind name [site]: matching lines of the record
  [ -f "$(reader_record)" ] || return 0
  awk -F'\t' -v k="$1" -v n="$2" -v s="${3:-}" '$1 == k && $2 == n && (s == "" || $3 == s)' "$(reader_record)"
}

record_reader() { # kind name site location
  printf '%s\t%s\t%s\t%s\n' "$@" >> "$(reader_record)"
}

server_user_exists() { # location name
  local answer
  answer=$(printf 'set heading off;\nselect count(*) from sec$users where sec$user_name = %s;\n' "$(sql_text "$2")" |
    admin_sql "$1") || fail "could not ask the server at $1 for its users: $answer"
  [ "$(tr -d '[:space:]' <<< "$answer")" != 0 ]
}

# Whether the reader's login, with the password given now, is accepted.
reader_login_works() { # location
  local answer
  if answer=$(ISC_USER=$reader ISC_PASSWORD=$WEBSCOPE_READER_PASSWORD isql-fb -q -bail "$1" 2>&1 \
      <<< 'select 1 from rdb$database;'); then
    return 0
  fi
  [[ $answer == *"user name and password are not defined"* ]] || fail "could not log in as $reader at $1: $answer"
  return 1
}

# The reader: a server user holding SELECT on each user table of each server
# alias's database and nothing else.
make_reader() { # alias file
  [ -n "$reader" ] || return 0
  [[ $reader =~ ^[A-Za-z][A-Za-z0-9_]*$ ]] || usage_error "the reader's name must be a plain identifier"
  [ -n "${WEBSCOPE_READER_PASSWORD:-}" ] || usage_error "--reader needs WEBSCOPE_READER_PASSWORD"
  [[ $WEBSCOPE_READER_PASSWORD != *[[:cntrl:]]* ]] || usage_error "the reader's password must be printable"
  reader=${reader^^}
  local locations location answer
  locations=$(server_locations "$1")
  [ -n "$locations" ] || return 0
  location=$(head -n 1 <<< "$locations")
  if [ -n "$(reader_lines made "$reader")" ]; then
    reader_login_works "$location" ||
      fail "the reader $reader is in use by another site with another password; give its password, or name another reader"
  elif server_user_exists "$location" "$reader"; then
    fail "the server user $reader exists and was not made here; name a reader of its own (start would change its password, stop would drop it)"
  else
    answer=$(printf 'create user %s password %s;\ncommit;\n' "$reader" "$(sql_text "$WEBSCOPE_READER_PASSWORD")" |
      admin_sql "$location") || fail "could not make the reader $reader: $answer"
    record_reader made "$reader" - "$location"
  fi
  while IFS= read -r location; do
    record_reader uses "$reader" "$site" "$location"
    answer=$(grant_tables_sql "$location" | admin_sql "$location") ||
      fail "could not grant the reader $reader the tables of $location: $answer"
  done <<< "$locations"
}

grant_tables_sql() { # location
  local tables table
  tables=$(printf 'set heading off;\nselect trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and rdb$view_blr is null;\n' |
    admin_sql "$1") || fail "could not list the tables of $1: $tables"
  while IFS= read -r table; do
    table=${table%"${table##*[![:space:]]}"}
    [ -z "$table" ] || printf 'grant select on "%s" to user %s;\n' "${table//\"/\"\"}" "$reader"
  done <<< "$tables"
  echo "commit;"
}

# Takes back this site's reader grants that no other site uses, then drops
# each reader made here that no site uses any more. What fails is said and
# stays recorded for the next stop.
release_readers() { # site
  local ledger
  ledger=$(reader_record)
  [ -f "$ledger" ] || return 0
  local kind name s location answer undone=1
  : > "$ledger.new"
  while IFS=$'\t' read -r kind name s location; do
    if [ "$kind" = uses ] && [ "$s" = "$1" ]; then
      [ -n "$(awk -F'\t' -v n="$name" -v s="$1" -v l="$location" '$1 == "uses" && $2 == n && $3 != s && $4 == l' "$ledger")" ] &&
        continue
      answer=$(printf 'revoke all on all from user %s;\ncommit;\n' "$name" | admin_sql "$location") && continue
      say "could not take back the grants of $name on $location (kept for the next stop): $answer"
      undone=0
    fi
    printf '%s\t%s\t%s\t%s\n' "$kind" "$name" "$s" "$location" >> "$ledger.new"
  done < "$ledger"
  mv "$ledger.new" "$ledger"
  while IFS=$'\t' read -r kind name s location; do
    [ -z "$(reader_lines uses "$name")" ] || continue
    if answer=$(printf 'drop user %s;\ncommit;\n' "$name" | admin_sql "$location"); then
      awk -F'\t' -v n="$name" '!($1 == "made" && $2 == n)' "$ledger" > "$ledger.new" && mv "$ledger.new" "$ledger"
    else
      say "could not drop the reader $name at $location (kept for the next stop): $answer"
      undone=0
    fi
  done < <(awk -F'\t' '$1 == "made"' "$ledger")
  [ "$undone" = 1 ]
}
