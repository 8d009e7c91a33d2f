#!/usr/bin/env bash
# Tollwick as a user meets it: a virtual desktop with a window manager and a
# tray host, temporary HOME and XDG folders, calls made with the simulator.
# Usage: desktop_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail

tollwick=$1 sim=$2 cli=$3 screens=$4
scenario=desktop
source "$(dirname "$0")/e2e_desktop.sh"

run_on_private_bus "$@"
start_desktop
start_trayer

alive() { kill -0 "$1" 2>/dev/null; }
record_of() { "$cli" log dump 2>/dev/null | grep "\"entry\":\"$1\""; }
cost_of() { record_of "$1" | sed -n 's/.*"cost":\([-0-9.e]*\).*/\1/p'; }

store_entries "Work=Local Call"

step "start: hidden in the tray"
start_tollwick /Embedding
first=$tollwick_pid
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
main_visible && fail "the main window is visible at start"
shot 01-tray

step "double click on the tray icon opens the window; Enter (OK) hides it"
open_from_tray
shot 02-opened-from-tray
keys_into '^Tollwick$' key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Tollwick\$' >/dev/null" ||
  fail "OK did not hide the window"

step "a second copy says it is already running and ends"
"$tollwick" >"$work/tollwick-second.log" 2>&1 &
second=$!
pids+=($second)
wait_for 15 visible '^Tollwick$' || fail "no already-running message"
shot 03-already-running
keys_into '^Tollwick$' key Return
wait_for 10 bash -c "! kill -0 $second 2>/dev/null" || fail "the second copy did not end"
wait "$second"; status=$?
[ $status -eq 0 ] || fail "the second copy ended with status $status"
alive $first || fail "the first copy ended too"

step "an unregistered entry brings the window up; both calls are logged"
"$sim" dial Home --number 5550100 --connect-after 1 >/dev/null || fail "tollwick-sim dial Home"
wait_for 15 main_visible || fail "the new-phone-numbers message did not show the window"
shot 04-new-phone-numbers
"$sim" dial Work --number 5550199 --connect-after 1 >/dev/null || fail "tollwick-sim dial Work"
wait_for 15 connected 2 || fail "the simulated calls did not connect: $("$sim" list)"
sleep 3 # two heartbeats: both calls are being timed

step "Status shows a connection with its running duration"
# Click the middle of the Status button, placed in dialog units (295, 62, 70, 30)
# of the 373 x 181 window.
click_main 330 77
wait_for 10 visible '^(Home|Work)$' || fail "Status did not open the Connection Status dialog"
sleep 1.5
shot 05-connection-status
# Next steps to the other call; the priced one is the registered Work call.
if visible '^Home$'; then shown=Home other=Work; else shown=Work other=Home; fi
keys_into "^$shown\$" key alt+n || fail "no Connection Status dialog to press Next in"
wait_for 10 visible "^$other\$" || fail "Next did not show the other call ($other)"
sleep 1.5
shot 05-connection-status-next

step "the tray menu works while the dialog is open: Exit asks, Escape answers No"
open_tray_menu $first || fail "the tray menu did not open while the dialog was open"
xdotool key x # E&xit Tollwick
wait_for 10 visible '^Exit Tollwick$' || fail "the tray menu did not work while the dialog was open"
shot 05-exit-question-over-status
keys_into '^Exit Tollwick$' key Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Exit Tollwick\$' >/dev/null" ||
  fail "the exit question did not close"
alive $first || fail "No to the exit question ended Tollwick"
visible "^$other\$" || fail "No to the exit question closed the Connection Status dialog"

keys_into '^(Home|Work)$' key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^(Home|Work)\$' >/dev/null" ||
  fail "the Connection Status dialog did not close"
"$sim" hangup Home >/dev/null || fail "tollwick-sim hangup Home"
"$sim" hangup Work >/dev/null || fail "tollwick-sim hangup Work"
wait_for 15 has_records 2 || fail "the calls were not logged"
record_of Home | grep -q '"call_type":"Not available"' || fail "Home: $(record_of Home)"
[ "$(cost_of Home)" = 0 ] || fail "Home cost: $(record_of Home)"
record_of Work | grep -q '"call_type":"Local Call"' || fail "Work: $(record_of Work)"
awk "BEGIN { exit !($(cost_of Work) > 0) }" || fail "Work was not priced: $(record_of Work)"

step "SIGTERM ends Tollwick"
stop_tollwick $first

step "a cost limit of 0.00 warns; Yes hangs up; the call is logged and counted"
zero_cost_limit "Local Call"
start_tollwick /Embedding
third=$tollwick_pid
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window after restart"
"$sim" dial Work --connect-after 1 >/dev/null || fail "tollwick-sim dial Work"
wait_for 15 visible '^Oh dear$' || fail "no limit warning"
shot 06-limit-warning
keys_into '^Oh dear$' key Return
# Nothing else ends this call: its record shows that Yes hung it up.
wait_for 15 has_records 3 || fail "the call was not hung up and logged"
# The total is stored just after the record is appended.
total_raised() {
  total=$(sed -n '/Costings\\Local Call\]/,/^\[/s/^"TotalCost"="\(.*\)"/\1/p' "$store")
  awk "BEGIN { exit !(\"$total\" + 0 > 0) }"
}
wait_for 5 total_raised || fail "TotalCost not raised: '$total'"
alive $third || fail "Tollwick ended after the warning"

step "Exit from the tray menu ends Tollwick"
open_tray_menu $third || fail "the tray menu did not open"
shot 07-tray-menu
xdotool key x # E&xit Tollwick
wait_for 10 bash -c "! kill -0 $third 2>/dev/null" || fail "Exit from the tray menu did not end Tollwick"
wait "$third"; status=$?
[ $status -eq 0 ] || fail "Tollwick ended with status $status"

echo "PASS"
