#!/usr/bin/env bash
# Starts or stops the local Firebird server without systemd.
#   firebird-server.sh start   waits until 127.0.0.1:3050 accepts connections
#   firebird-server.sh stop    leaves no server process behind
#   firebird-server.sh status
# The server runs in the SuperClassic mode, which shares database files with
# the suite's embedded engine (Classic mode); start sets that mode in the
# server's firebird.conf and restarts a server that ran in another mode.
# (Classic mode proper needs inetd, which the package's init script does not use.)
set -euo pipefail

init=/etc/init.d/firebird3.0
port=3050
conf=/etc/firebird/3.0/firebird.conf
mode=SuperClassic

accepting() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; }
running() { pgrep -x firebird >/dev/null 2>&1 || pgrep -x fbguard >/dev/null 2>&1; }

# Sets ServerMode in the server's firebird.conf; fails when it was set already.
set_mode() {
  grep -Eqi "^[[:space:]]*ServerMode[[:space:]]*=[[:space:]]*$mode[[:space:]]*$" "$conf" && return 1
  sed -i -E '/^[[:space:]]*[Ss][Ee][Rr][Vv][Ee][Rr][Mm][Oo][Dd][Ee][[:space:]]*=/d' "$conf"
  printf '\n# Set by firebird-table-tools: the server shares database files with embedded processes.\nServerMode = %s\n' \
    "$mode" >> "$conf"
  echo "firebird server: ServerMode = $mode set in $conf"
}

start() {
  [ -x "$init" ] || { echo "firebird server is not installed (run scripts/install-deps.sh)" >&2; exit 1; }
  if set_mode && accepting; then
    echo "firebird server: restarting it in the $mode mode"
    stop
  fi
  accepting && return 0
  # The server runs on the package's root and lock folder, never on an
  # engine root a calling program of the suite has put in the environment.
  env -u FIREBIRD -u FIREBIRD_LOCK "$init" start >/dev/null 2>&1 || true
  for _ in $(seq 1 100); do
    accepting && { echo "firebird server accepts connections on 127.0.0.1:$port"; return 0; }
    sleep 0.1
  done
  echo "firebird server did not start listening on 127.0.0.1:$port" >&2
  exit 1
}

stop() {
  [ -x "$init" ] && "$init" stop >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do running || return 0; sleep 0.1; done
  pkill -TERM -x fbguard 2>/dev/null || true
  pkill -TERM -x firebird 2>/dev/null || true
  for _ in $(seq 1 50); do running || return 0; sleep 0.1; done
  pkill -KILL -x fbguard 2>/dev/null || true
  pkill -KILL -x firebird 2>/dev/null || true
  sleep 0.2
  ! running || { echo "firebird server processes remain" >&2; exit 1; }
}

case "${1:-}" in
  start) start ;;
  stop) stop; echo "firebird server stopped" ;;
  restart) stop; start ;;
  status) if accepting; then echo running; else echo stopped; exit 3; fi ;;
  *) echo "usage: $0 start|stop|restart|status" >&2; exit 2 ;;
esac
