#!/usr/bin/env bash
# What Tollwick sees ahead, as a user meets it: under a StatusNotifierItem host
# with a notification server of the tests (python3-dbusmock's template), a
# simulator call of a call type near its cost limit brings one early warning
# notification, and never a second in that period; tollwick-cli status prices
# the call as the Connection Status dialog does and tells by its exit status
# whether a limit is passed and whether Tollwick runs; the Connection Summary
# shows the totals of its rows and filters last month. Driven through the
# accessibility tree.
# Usage: foresight_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail
tollwick=$1 sim=$2 cli=$3 screens=$4
scenario=foresight
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null ||
  { echo "FAIL: python3-dbusmock is not installed (scripts/setup installs it)"; exit 1; }
sni() { /usr/bin/python3 "$e2e_dir/sni_host.py" "$@"; }
notifications() { grep -c ' Notify ' "$work/notify.log" 2>/dev/null; }

# Local Call on line 1: 6.00 a minute all week, no minimum, a cost limit of
# 100.00 of which 49.80 is spent this month; the early warning at 50 %.
store_entries "Work=Local Call"
{
  printf '\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine1\\Costings\\Local Call]\n'
  printf '"MinCallCost"="0.000000"\n"Peak Rate"="6.000000"\n"NumPeakTimeRanges"=dword:00000001\n'
  printf '"Peak Rate Range1"="0000062F"\n"NumOffPeakTimeRanges"=dword:00000000\n'
  printf '"NumWeekendTimeRanges"=dword:00000000\n"NumOtherTimeRanges"=dword:00000000\n'
  printf '"LimitType"=dword:00000002\n"CostLimit"="100.000000"\n"TotalCost"="49.800000"\n'
  printf '"CostRateLimitFlags"=dword:0000000f\n"ResetMode"=dword:00000000\n'
  printf '"LastResetValue"=dword:%08x\n' "$(date +%-m)"
  printf '\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Settings]\n"WarnPercent"=dword:00000032\n'
} >>"$store"

# Two calls in the middle of last month and one at the start of this one.
log=$XDG_DATA_HOME/Tollwick/Tollwick.log
mkdir -p "$(dirname "$log")"
/usr/bin/python3 - "$log" "$e2e_dir" <<'PY'
import datetime, sys
sys.path.insert(0, sys.argv[2])
from write_call_log import record
today = datetime.date.today()
first = datetime.datetime(today.year, today.month, 1)
last_month = (first - datetime.timedelta(days=1)).replace(day=15, hour=10)
with open(sys.argv[1], "ab") as log:
    log.write(record("BT", "Old", "5550100", "Local Call", last_month, 60, 0.5))
    log.write(record("BT", "Old", "5550100", "Local Call", last_month + datetime.timedelta(hours=1), 120, 0.75))
    log.write(record("BT", "New", "5550100", "Local Call", first + datetime.timedelta(seconds=1), 30, 0.25))
PY

step "a StatusNotifierItem host and a notification server on the session bus"
sni serve >"$work/sni.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q ready "$work/sni.log" || fail "the host did not start"
/usr/bin/python3 -m dbusmock --template notification_daemon -l "$work/notify.log" \
  >"$work/dbusmock.log" 2>&1 &
pids+=($!)
wait_for 10 dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
  /org/freedesktop/Notifications org.freedesktop.Notifications.GetServerInformation >/dev/null 2>&1 ||
  fail "no notification server"

step "without Tollwick, status prints the totals and exits 3"
"$cli" status >"$work/status-none.txt"
[ $? = 3 ] || fail "status without Tollwick: exit $? ($(cat "$work/status-none.txt"))"
grep -q $'^Local Call\tthis month\t.*49.80\t.*100.00\tno$' "$work/status-none.txt" ||
  fail "status without Tollwick: $(cat "$work/status-none.txt")"
"$cli" status --bogus 2>/dev/null
[ $? = 2 ] || fail "status with a bad argument: not exit 2"

step "a call passes half the limit: one notification says how much is left"
start_tollwick
sni wait-item 15 >/dev/null || fail "no StatusNotifierItem registered"
"$sim" dial Work --number 5550100 --connect-after 0 >/dev/null || fail "sim dial failed"
wait_for 20 bash -c "[ \"\$(grep -c ' Notify ' '$work/notify.log' 2>/dev/null)\" -ge 1 ]" ||
  fail "no notification: $(cat "$work/notify.log" 2>/dev/null)"
grep ' Notify ' "$work/notify.log" | grep -q 'Local Call: 50% of the cost limit' ||
  fail "the notification: $(grep ' Notify ' "$work/notify.log")"
grep ' Notify ' "$work/notify.log" | grep -q 'is left this month' ||
  fail "the notification says nothing of what is left: $(grep ' Notify ' "$work/notify.log")"
driver gone 'Oh dear' --timeout 1 || fail "a box came with the early warning"
# The host shows the notification's text as the tip while it stands.
tip_names_limit() { sni tooltip | cut -f1 | grep -q '^Tollwick (BT): 1 connection, limit at '; }
wait_for 25 tip_names_limit || fail "tool-tip: $(sni tooltip)"

step "status --json prices the call as the Connection Status dialog does"
open_window() { sni activate && driver wait Tollwick --timeout 10; }
open_window || fail "the main window did not open"
driver press Tollwick Status || fail "no Status button"
driver wait Work --timeout 10 || fail "no Connection Status dialog"
sleep 1.5
shot foresight-01-status
# The values are the fields' accessible descriptions (their names say what they are).
dialog_cost=$(grid description Work 'Estimated total cost this call' | tr -dc '0-9.')
"$cli" status --json >"$work/status.json"
status_exit=$?
projection=$(grid description Work 'Limit projection')
[ $status_exit = 0 ] || fail "status while under the limit: exit $status_exit"
read -r cli_entry cli_cost < <(/usr/bin/python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(d["calls"][0]["entry"], d["calls"][0]["cost"])' "$work/status.json") ||
  fail "status --json: $(cat "$work/status.json")"
echo "dialog $dialog_cost, status $cli_entry $cli_cost; $projection"
[ "$cli_entry" = Work ] || fail "status --json: $(cat "$work/status.json")"
# 6.00 a minute: one second is 0.10.
near "$dialog_cost" "$cli_cost" 0.11 || fail "status costs $cli_cost, the dialog $dialog_cost"
case $projection in "Limit reached at "*) ;; *) fail "projection: $projection" ;; esac
driver press Work OK || fail "no OK in the Connection Status dialog"

step "the call ends and a second one starts: no second notification this month"
"$sim" hangup Work >/dev/null
wait_for 15 has_records 4 || fail "the call was not logged"
"$sim" dial Work --number 5550100 --connect-after 0 >/dev/null || fail "second dial failed"
sleep 6
"$sim" hangup Work >/dev/null
wait_for 15 has_records 5 || fail "the second call was not logged"
[ "$(notifications)" = 1 ] || fail "$(notifications) notifications: $(grep ' Notify ' "$work/notify.log")"

step "the Connection Summary totals its rows; Last Month shows last month's calls"
driver press Tollwick Reports || fail "no Reports button"
driver wait 'Connection Summary' --timeout 10 || fail "the report did not open"
totals=$(grid description 'Connection Summary' Totals)
case $totals in "5 calls, total time "*) ;; *) fail "totals of every call: $totals" ;; esac
# The Display box offers no focus action to the accessibility bus: its list
# is opened by a click and Last Month, below All Entries, taken by the keys.
grid click 'Connection Summary' 'All Entries' || fail "no Display box"
sleep 0.5
xdotool key Down Return
wait_for 10 bash -c "[ \"\$(/usr/bin/python3 '$e2e_dir/atspi_grid.py' rows 'Connection Summary' Calls)\" = 2 ]" ||
  fail "Last Month shows $(rows) rows"
totals=$(grid description 'Connection Summary' Totals)
[[ $totals =~ ^"2 calls, total time 0:03:00, total cost ".*"1.25"$ ]] || fail "Last Month's totals: $totals"
shot foresight-02-last-month
driver press 'Connection Summary' OK

step "with Tollwick gone, status exits 3"
stop_tollwick
"$cli" status >/dev/null
[ $? = 3 ] || fail "status after Tollwick ended: not exit 3"
echo "PASS"
