# shellcheck shell=bash
# Access-control entries (setfacl) that let the program's user open the
# served database files with the embedded engine.
#
# Every entry is recorded in $record/grants, one line a site and entry:
#   site TAB entry TAB permissions TAB entry-before TAB path
# (entry "u:NAME" or a folder's default "d:u:NAME"; entry-before the
# permissions the entry had before any site gave it, "-" for none). An
# entry holds the union of what it had before and what the running sites
# need; when the last site that needs it stops, it is put back as it was.

lock_folder=/tmp/firebird

grant_record() { echo "$record/grants"; }

# The permissions of an entry now ("rw-"), or "-" without one.
acl_entry() { # entry path
  local entry=$1 default= kind
  [[ $entry != d:* ]] || { default=-d; entry=${entry#d:}; }
  case ${entry%%:*} in u) kind=user ;; g) kind=group ;; esac
  { getfacl -pE $default -- "$2" 2>/dev/null || true; } | awk -F: -v k="$kind" -v n="${entry#*:}" '
    $1 == k && $2 == n {print $3; found = 1} END {if (!found) print "-"}'
}

# The union of permission texts ("r--", "-w-", "-").
union() {
  local p out=
  for p in r w x; do
    [[ " $* " == *$p* ]] && out+=$p || out+=-
  done
  echo "$out"
}

# Lines of the record of sites other than the given one for one entry and path.
others_holding() { # site entry path
  awk -F'\t' -v s="$1" -v e="$2" -v p="$3" '$1 != s && $2 == e && $5 == p' "$(grant_record)"
}

grant() { # entry permissions path
  as_root || return 0
  [[ $3 != *[[:cntrl:]]* ]] || fail "a path with a control character cannot be granted: $3"
  local before held
  held=$(others_holding "$site" "$1" "$3")
  if [ -n "$held" ]; then
    before=$(head -n 1 <<< "$held" | cut -f4)
  else
    before=$(acl_entry "$1" "$3")
  fi
  setfacl -m "$1:$(union "$2" "$(acl_entry "$1" "$3")")" -- "$3"
  printf '%s\t%s\t%s\t%s\t%s\n' "$site" "$1" "$2" "$before" "$3" >> "$(grant_record)"
}

# A database file: read and write for the program's user, and passage
# through each folder above it that the user could not pass.
grant_database() {
  as_root || return 0
  local folder
  folder=$(dirname "$1")
  while [ "$folder" != / ]; do
    if [ -n "$(others_holding "$site" "u:$program_user" "$folder")" ] ||
       ! runuser -u "$program_user" -- test -x "$folder" 2>/dev/null; then
      grant "u:$program_user" --x "$folder"
    fi
    folder=$(dirname "$folder")
  done
  grant "u:$program_user" rw- "$1"
  grant_lock_folder "$1"
}

# The engine's name for a database file in its lock folder: the file's
# device and inode, each as 8 bytes, lowest first, in hexadecimal.
engine_file_id() {
  local device inode
  read -r device inode < <(stat -L -c '%d %i' -- "$1")
  little_endian_hex "$device"
  little_endian_hex "$inode"
}
little_endian_hex() {
  local byte
  for byte in 0 1 2 3 4 5 6 7; do printf '%02x' $((($1 >> (8 * byte)) & 255)); done
}

# The engine's lock folder: passage and the right to make files there, a
# default entry so that lock files made later (by the server, or by the
# program for the group) are shared both ways, and of the files already
# there only the engine's own (its init lock, its trace configuration and
# each process's trace file, which every engine process opens) and the given
# database's lock tables. A file that goes away meanwhile needs no grant.
grant_lock_folder() { # database
  [ -d "$lock_folder" ] || install -d -o firebird -g firebird -m 0770 "$lock_folder"
  if [ -z "$(awk -F'\t' -v s="$site" -v p="$lock_folder" '$1 == s && $5 == p' "$(grant_record)")" ]; then
    grant "u:$program_user" rwx "$lock_folder"
    grant "d:u:$program_user" rw- "$lock_folder"
    grant "d:g:firebird" rw- "$lock_folder"
  fi
  local id file
  id=$(engine_file_id "$1")
  for file in "$lock_folder"/{fb_init,fb12_trace,fb_trace_*,"fb_lock_$id","fb12_monitor_$id","fb_event_$id"}; do
    [ -f "$file" ] || continue
    setfacl -m "u:$program_user:rw" -- "$file" 2>/dev/null || [ ! -e "$file" ] ||
      fail "the lock file $file cannot be granted to $program_user"
  done
}

# Takes back this site's entries; an entry another site still needs keeps
# what that site needs. Once no site uses the lock folder, the program
# users' entries leave its files, and files they made there pass to the
# folder's owner.
release_grants() { # site
  local ledger
  ledger=$(grant_record)
  [ -f "$ledger" ] || return 0
  local s entry permissions before path rest others users=
  while IFS=$'\t' read -r s entry permissions before path; do
    [ "$s" = "$1" ] || continue
    [ "$path" != "$lock_folder" ] || [[ $entry != u:* ]] || users+=" ${entry#u:}"
    [ -e "$path" ] || continue
    others=$(others_holding "$1" "$entry" "$path" | cut -f3 | tr '\n' ' ')
    rest=$(union "${before#-}" $others)
    if [ -z "$others" ] && [ "$before" = - ]; then
      setfacl -x "$entry" -- "$path" || say "could not take $entry back from $path"
    else
      setfacl -m "$entry:$rest" -- "$path" || say "could not put $entry back on $path"
    fi
  done < "$ledger"
  awk -F'\t' -v s="$1" '$1 != s' "$ledger" > "$ledger.new" && mv "$ledger.new" "$ledger"
  [ -z "$users" ] || [ -n "$(awk -F'\t' -v p="$lock_folder" '$5 == p' "$ledger")" ] || release_lock_files $users
}

release_lock_files() { # users
  [ -d "$lock_folder" ] || return 0
  local user
  for user in $(printf '%s\n' "$@" | sort -u); do
    find "$lock_folder" -maxdepth 1 -type f -exec setfacl -x "u:$user" {} + 2>/dev/null || true
    find "$lock_folder" -maxdepth 1 -user "$user" -exec chown firebird:firebird {} + 2>/dev/null || true
  done
}
