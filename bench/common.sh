# Shared by the benchmark scripts (source it).

# make_table_db LOCATION ROWS: a new database with table
# T (ID, NAME, AMOUNT, CREATED) holding ROWS generated rows.
make_table_db() {
  isql-fb -q -ch UTF8 >/dev/null <<SQL
CREATE DATABASE '$1' DEFAULT CHARACTER SET UTF8;
CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(15,2), CREATED TIMESTAMP);
SET TERM ^;
EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN
  WHILE (I < $2) DO BEGIN
    INSERT INTO T VALUES (:I, 'name number ' || :I, :I / 100.0, DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 00:00:00'));
    I = I + 1;
  END
END^
SET TERM ;^
COMMIT;
SQL
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

seconds() { date +%s.%N; }

# elapsed COMMAND...: wall seconds of one run.
elapsed() {
  local start end
  start=$(seconds); "$@"; end=$(seconds)
  echo "$end - $start" | bc -l
}

# prepare_window_bench NAME PROBE: the start of a benchmark of a program's
# real window on the offscreen platform: $here (the calling script's folder),
# $build, a work folder $work removed at exit, the engine's user, and $probe,
# the window's probe, built.
prepare_window_bench() {
  here=$(cd "$(dirname "$0")" && pwd)
  build=${BUILD_DIR:-$(cd "$here/../.." && pwd)/build}
  work=$(mktemp -d "${WORK_DIR:-/tmp}/$1-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export ISC_USER=SYSDBA QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config
  unset ISC_PASSWORD
  cmake --build "$build" --target "$2" -j2 >/dev/null
  probe=$build/bin/$2
}
