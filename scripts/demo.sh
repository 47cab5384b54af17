#!/usr/bin/env bash
# The suite's main job on the embedded engine, with no Firebird server: builds
# the four programs, creates the demo database, adds the alias Demo to the
# alias file beside the programs (its other aliases stay), fills the database
# with Datloader from the demo data files, then serves Webscope on 127.0.0.1
# and, where a display is available, opens Dbscope on the same database.
#
#   demo.sh [--port N] [--no-build]
#
# --port: Webscope's web server port (8080); --no-build: use the programs
# already built. The engine shares the file between processes
# (see database/EngineRoot.h), so Sqlbench and Datloader opened meanwhile
# work on it too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
data=$build/demo
db=$data/demo.fdb
aliases=$bin/Firebird_Aliases.ini
port=8080
build_programs=1
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=${2:-}; shift 2 || { echo "demo.sh: --port needs a number" >&2; exit 2; } ;;
    --no-build) build_programs=0; shift ;;
    *) echo "usage: demo.sh [--port N] [--no-build]" >&2; exit 2 ;;
  esac
done
[[ $port =~ ^[0-9]+$ ]] || { echo "demo.sh: --port needs a number, not '$port'" >&2; exit 2; }

if [ $build_programs = 1 ]; then
  bash "$root/scripts/install-deps.sh"
  echo "Building the four programs into $bin (the first build takes a few minutes) ..."
  BUILD_TARGETS="dbscope sqlbench datloader webscope" bash "$root/scripts/build.sh"
  echo "The programs are built."
fi

mkdir -p "$data"
if [ ! -f "$db" ]; then
  { echo "CREATE DATABASE '$db' DEFAULT CHARACTER SET UTF8;"; cat "$root/demo/schema.sql"; echo "COMMIT;"; } |
    ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8
  echo "Created the demo database $db"
else
  echo "Kept the demo database $db"
fi

# Adds or updates the alias Demo only: the user's own aliases stay.
"$bin/dbscope" /ini="$aliases" --add-alias "Demo=$db"

# Suppliers first: every part names its supplier. Without a window Datloader
# runs unattended and reports what it loaded.
for file in suppliers.dat parts.dat; do
  echo "Loading demo/$file with Datloader:"
  QT_QPA_PLATFORM=offscreen ISC_USER=SYSDBA "$bin/datloader" /in "$root/demo/$file"
done

# Users of a shared database belong to the firebird group, which the
# database file is open to (the web server's user joins it).
if [ "$(id -u)" = 0 ]; then
  chgrp firebird "$db" && chmod g+rw "$db"
fi
# The demo's own server of an earlier run lets the port go first.
bash "$root/scripts/webscope-serve.sh" stop >/dev/null
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "Webscope is not served: port $port on 127.0.0.1 is taken by another program; run the demo with --port N to choose another."
else
  bash "$root/scripts/webscope-serve.sh" start --port "$port" || true
  echo "Open that address in a browser to see the demo tables; 'bash scripts/webscope-serve.sh stop' ends it."
fi

if [ -n "${DISPLAY:-}" ]; then
  log=$data/dbscope.log
  nohup "$bin/dbscope" >"$log" 2>&1 &
  pid=$!
  sleep 1
  if kill -0 "$pid" 2>/dev/null; then
    echo "Dbscope is open on the alias Demo (process $pid) while Webscope serves it: expand Demo in the tree and pick a table."
  else
    echo "Dbscope could not open a window: $(head -n 1 "$log")"
  fi
fi
echo "Sqlbench ($bin/sqlbench) and Datloader ($bin/datloader /show) work on the same database meanwhile."
