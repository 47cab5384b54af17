#!/usr/bin/env bash
# Sqlbench plan benchmark, embedded engine, through the real window on the
# offscreen platform: the time from a click on Plan (Ctrl+P) until the Plan
# view shows the plan, against the time of preparing the same statement
# alone on the same connection (median of 50 each), for a one-table select
# and for a join of four tables with a subquery. Goal: at most 1.2 times.
# Also the time of an empty job of the window's background job (a worker
# thread and the hand-back to the window's thread), which every plan shown
# pays on top of its prepare.
# Writes the figures to plan-results.txt beside this script.
#
#   bash bench/sqlbench/plan.sh       (after scripts/build.sh)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
prepare_window_bench sqlbench-plan plan_probe

echo "creating the database in $work ..." >&2
make_table_db "$work/plan.fdb" 10000
isql-fb -q -ch UTF8 "$work/plan.fdb" >/dev/null <<'SQL'
CREATE INDEX T_NAME ON T (NAME);
CREATE INDEX T_CREATED ON T (CREATED);
CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, T_ID INTEGER NOT NULL REFERENCES T (ID), QTY INTEGER);
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, ORDER_ID INTEGER NOT NULL REFERENCES ORDERS (ID), AMOUNT NUMERIC(15,2));
CREATE INDEX LINES_AMOUNT ON LINES (AMOUNT);
COMMIT;
SQL
printf '[Databases]\nPlan = %s\n' "$work/plan.fdb" >"$work/aliases.ini"

simple="select * from T where NAME = 'name number 42'"
join="select t.NAME, o.QTY, sum(l.AMOUNT) from T t join ORDERS o on o.T_ID = t.ID join LINES l on l.ORDER_ID = o.ID
 left join T t2 on t2.ID = t.ID + 1 where t.CREATED > '2024-01-01' and l.AMOUNT > (select avg(AMOUNT) from LINES)
 group by t.NAME, o.QTY order by 3 desc"

line() { # label sql
  local out prep shown
  out=$("$probe" "$work/aliases.ini" Plan "$2" 50 2>/dev/null)
  prep=$(sed -n 's/^prepare_us=//p' <<<"$out")
  shown=$(sed -n 's/^plan_shown_us=//p' <<<"$out")
  printf '  %-22s prepare alone %6d us, plan shown %6d us, ratio %.2f   (goal <= 1.2)\n' "$1" "$prep" "$shown" \
    "$(echo "$shown / $prep" | bc -l)"
  printf '  %-22s empty background job %6d us\n' "" "$(sed -n 's/^empty_job_us=//p' <<<"$out")"
  printf '  %-22s planner alone        %6d us\n' "" "$(sed -n 's/^planner_us=//p' <<<"$out")"
  printf '  %-22s %s\n' "" "$(sed -n 's/^plan=//p' <<<"$out")"
}

{
  echo "Sqlbench plan benchmark, embedded engine, offscreen window, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Reproduce: bash bench/sqlbench/plan.sh"
  echo "Click on Plan until the Plan view shows the plan, against preparing alone (median of 50):"
  line "one-table select:" "$simple"
  line "four-table join:" "$join"
} | tee "$here/plan-results.txt"
