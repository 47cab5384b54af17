#!/usr/bin/env bash
# The suite's main job on the embedded engine: builds the programs, creates the
# demo database and writes the alias file beside the programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
data=$build/demo
db=$data/demo.fdb

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" >/dev/null

mkdir -p "$data"
if [ ! -f "$db" ]; then
  { echo "CREATE DATABASE '$db' DEFAULT CHARACTER SET UTF8;"; cat "$root/demo/schema.sql"; echo "COMMIT;"; } |
    ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8
  echo "Created the demo database $db"
else
  echo "Kept the demo database $db"
fi

cat > "$bin/Firebird_Aliases.ini" <<INI
[Databases]
Demo = $db
INI
echo "Wrote $bin/Firebird_Aliases.ini with the alias Demo"
