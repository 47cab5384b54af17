#!/usr/bin/env bash
# The suite's main job on the embedded engine: builds the programs, creates
# the demo database, writes the alias file beside the programs, fills the
# database with Datloader from the demo data files, then opens Dbscope on it
# where a display is available, or else serves Webscope on 127.0.0.1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
data=$build/demo
db=$data/demo.fdb

bash "$root/scripts/install-deps.sh"
echo "Building the programs into $bin (the first build takes a few minutes) ..."
bash "$root/scripts/build.sh"
echo "The programs are built."

mkdir -p "$data"
if [ ! -f "$db" ]; then
  { echo "CREATE DATABASE '$db' DEFAULT CHARACTER SET UTF8;"; cat "$root/demo/schema.sql"; echo "COMMIT;"; } |
    ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8
  echo "Created the demo database $db"
else
  echo "Kept the demo database $db"
fi

printf '[Databases]\r\nDemo = %s\r\n' "$db" > "$bin/Firebird_Aliases.ini"
echo "Wrote $bin/Firebird_Aliases.ini with the alias Demo"

# Suppliers first: every part names its supplier. Without a window Datloader
# runs unattended and reports what it loaded.
for file in suppliers.dat parts.dat; do
  echo "Loading demo/$file with Datloader:"
  QT_QPA_PLATFORM=offscreen ISC_USER=SYSDBA "$bin/datloader" /in "$root/demo/$file"
done

if [ -n "${DISPLAY:-}" ]; then
  log=$data/dbscope.log
  nohup "$bin/dbscope" >"$log" 2>&1 &
  pid=$!
  sleep 1
  if kill -0 "$pid" 2>/dev/null; then
    echo "Dbscope is open on the alias Demo (process $pid): expand Demo in the tree and pick a table."
    exit 0
  fi
  echo "Dbscope could not open a window ($(head -n 1 "$log")); serving Webscope instead."
fi
bash "$root/scripts/webscope-serve.sh" start
echo "Open that address in a browser to see the demo tables; 'bash scripts/webscope-serve.sh stop' ends it."
