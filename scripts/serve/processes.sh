# shellcheck shell=bash
# Starting and ending the site's processes: lighttpd, and in the FastCGI mode
# spawn-fcgi's multiwatch with its processes. Each is started with
# WEBSCOPE_SITE naming the site in its environment (a CGI run gets it from
# lighttpd's configuration); stop ends exactly the processes that carry it,
# whatever state the others are in, and trusts no file for a process id.

# The site's processes: those whose environment names the site.
site_processes() {
  { grep -lzxF -- "WEBSCOPE_SITE=$site" /proc/[0-9]*/environ 2>/dev/null || true; } | cut -d/ -f3
}

# Of those, the ones that no other of them started: ended first, so that
# nothing restarts what ends.
leading_site_processes() {
  local pids pid parent
  pids=$(site_processes)
  for pid in $pids; do
    parent=$(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null) || continue
    grep -qxF -- "$parent" <<< "$pids" || echo "$pid"
  done
}

site_server_pid() {
  local pid
  for pid in $(site_processes); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != /usr/sbin/lighttpd ] || { echo "$pid"; return 0; }
  done
  return 1
}
site_running() { site_server_pid >/dev/null; }

wait_for_end() { # tenths of a second, pids
  local tenths=$1 pid
  shift
  for _ in $(seq "$tenths"); do
    for pid in "$@"; do
      [ -d "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] && break
      pid=
    done
    [ -n "$pid" ] || return 0
    sleep 0.1
  done
  return 1
}

# Asks the site's processes to end (the web server first, then multiwatch,
# which passes it on to the FastCGI processes, each ending after its
# request); what is still there after that is killed.
end_site_processes() {
  local pids ended=0
  for _ in 1 2 3; do
    pids=$(leading_site_processes)
    [ -n "$pids" ] || break
    ended=1
    kill -TERM $pids 2>/dev/null || true
    wait_for_end 50 $pids || true
  done
  pids=$(site_processes)
  if [ -n "$pids" ]; then
    kill -KILL $pids 2>/dev/null || true
    wait_for_end 50 $pids || fail "the site's processes $pids did not end"
  fi
  [ "$ended" = 0 ] || echo "Stopped Webscope's web server"
}

# Starts the FastCGI processes (when asked for) and the web server, which
# must answer on its port.
start_processes() {
  local environment
  mapfile -t environment < <(program_environment)
  [ "$fastcgi" = 0 ] || start_fastcgi_processes
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "WEBSCOPE_SITE=$site" lighttpd -f "$run/lighttpd.conf" >"$run/start.log" 2>&1 {record_lock}>&- ||
    fail "the web server did not start: $(tail -n 3 "$run/error.log" "$run/start.log" | grep -v '^==> \|^$' | tr '\n' ' ')"
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      return 0
    fi
    site_running || break
    sleep 0.1
  done
  fail "the web server did not answer on port $port: $(tail -n 3 "$run/error.log" | tr '\n' ' ')"
}

# spawn-fcgi makes the socket (the web server's group may connect, no one
# else) and starts multiwatch as the program's user, which keeps the
# processes running; their environment is only what program_environment
# gives.
start_fastcgi_processes() {
  local owner=()
  as_root && owner=(-u "$program_user" -g "$program_group" -U "$program_user" -G "$web_user")
  env -i PATH=/usr/bin:/bin "${environment[@]}" \
    spawn-fcgi -s "$socket" -M 0660 "${owner[@]}" -- /usr/bin/multiwatch -f "$processes" -s TERM -- "$htdocs/Webscope.exe" \
    >>"$run/fastcgi.log" 2>&1 {record_lock}>&- || fail "the FastCGI processes did not start: $(tail -n 3 "$run/fastcgi.log" | tr '\n' ' ')"
}
