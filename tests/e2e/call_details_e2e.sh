#!/usr/bin/env bash
# Call Details on a virtual desktop with the simulator backend, driven through
# the accessibility tree: Peak at 0.10 a minute is drawn on the week chart for
# weekdays 08:00-18:00 over an all Off-Peak timetable and stored by OK, so
# tollwick-cli prices a Monday 09:00-09:10 call at 1.00 in one Peak segment;
# Peak on Saturday 10:00-12:00 is then drawn with key presses only, so a
# Saturday 10:00-10:10 call is 1.00 in Peak too; a cost limit set in the Cost
# Limit dialog brings the limit warning on the next simulated call.
# Usage: call_details_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail
scenario=call-details tollwick=$1 sim=$2 cli=$3 screens=$4
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
start_trayer
details="BT Call Details"
line='HKEY_CURRENT_USER\Software\Brackwater\Tollwick\PhoneLine1'

# Work is a Local Call; Local Call's stored timetable is Off-Peak all week.
store_entries "Work=Local Call"
cat >>"$store" <<REG

[$line\Costings\Local Call]
"NumOffPeakTimeRanges"=dword:00000001
"Off Peak Rate Range1"="0000062F"
REG

step "Costings opens Call Details from the main window"
start_tollwick /Embedding
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
open_from_tray
driver press Tollwick Costings || fail "cannot press Costings"
driver wait "$details" || fail "no Call Details dialog"
shot call-details-01-opened

step "Peak is set to 0.10 a minute"
grid focus "$details" "Peak rate" || fail "cannot focus the Peak rate"
keys_into "^$details\$" key End shift+Left shift+Left || fail "cannot select the Peak rate's digits"
keys_into "^$details\$" type --delay 50 "10" || fail "cannot type the Peak rate"
keys_into "^$details\$" key Tab || fail "cannot leave the Peak rate"

step "Peak is drawn Monday 08:00-18:00 and applied to all week days"
grid click "$details" "Peak key" || fail "cannot click the Peak key"
grid click-slot "$details" Monday 16 || fail "cannot click Monday 08:00"
grid click-slot "$details" Monday 36 || fail "cannot click Monday 18:00"
driver wait "Apply Range" || fail "no Apply Range dialog"
shot call-details-02-apply-range
grid choose "Apply Range" "To all week days similarly" || fail "cannot choose all week days"
driver press "Apply Range" OK || fail "cannot press OK in Apply Range"
driver gone "Apply Range" || fail "Apply Range did not close"
shot call-details-03-drawn

step "OK stores the tariff and tollwick-cli prices by it"
driver press "$details" OK || fail "cannot press OK"
driver gone "$details" || fail "Call Details did not close"
wait_for 10 grep -q '"NumPeakTimeRanges"=dword:00000005' "$store" || fail "the Peak ranges are not stored"
grep -qx '"Peak Rate"="0.100000"' "$store" || fail "the Peak rate is not stored: $(grep 'Peak Rate"=' "$store")"
priced=$("$cli" price --type "Local Call" --start "2026-12-14 09:00:00" --end "2026-12-14 09:10:00") ||
  fail "price failed: $priced"
echo "$priced"
[ "$(sed -n 1p <<<"$priced" | cut -f2)" = "1.00" ] || fail "a Monday 09:00-09:10 call is not 1.00"
[ "$(wc -l <<<"$priced")" -eq 2 ] || fail "not one segment"
grep -q '^Peak Rate	  0:10:00	1.000000$' <<<"$priced" || fail "the segment is not ten Peak minutes"

step "Peak is drawn Saturday 10:00-12:00 with the keyboard"
driver press Tollwick Costings || fail "cannot press Costings again"
driver wait "$details" || fail "no Call Details dialog"
grid focus "$details" "Week chart" || fail "cannot focus the week chart"
keys_into "^$details\$" key 1 Right Right Right Right Right || fail "cannot choose Peak and Saturday"
keys_into "^$details\$" key --delay 20 --repeat 20 Down || fail "cannot move to 10:00"
spoken=$(grid description "$details" "Week chart")
[[ $spoken == "Saturday 10:00. Peak Rate: choose the start. "* ]] ||
  fail "the chart does not say where its cursor is: $spoken"
keys_into "^$details\$" key space || fail "cannot take the start"
keys_into "^$details\$" key --delay 20 --repeat 4 Down || fail "cannot move to 12:00"
shot call-details-04-keyboard
keys_into "^$details\$" key Return || fail "cannot take the end"
driver wait "Apply Range" || fail "no Apply Range dialog after the keyboard's end"
keys_into '^Apply Range$' key Return || fail "cannot take the selected day only"
driver gone "Apply Range" || fail "Apply Range did not close"
driver press "$details" OK || fail "cannot press OK"
driver gone "$details" || fail "Call Details did not close"
wait_for 10 grep -q '"Peak Rate Range6"="05140517"' "$store" ||
  fail "the keyboard's range is not stored: $(grep 'Peak Rate Range' "$store")"
priced=$("$cli" price --type "Local Call" --start "2026-12-19 10:00:00" --end "2026-12-19 10:10:00") ||
  fail "price failed: $priced"
echo "$priced"
[ "$(sed -n 1p <<<"$priced" | cut -f2)" = "1.00" ] || fail "a Saturday 10:00-10:10 call is not 1.00"
grep -q '^Peak Rate	  0:10:00	1.000000$' <<<"$priced" || fail "the Saturday segment is not ten Peak minutes"

step "a cost limit is set in the Cost Limit dialog"
driver press Tollwick Costings || fail "cannot press Costings again"
driver wait "$details" || fail "no Call Details dialog"
driver press "$details" "Cost Limit" || fail "cannot press Cost Limit"
driver wait "Cost Limit" || fail "no Cost Limit dialog"
grid choose "Cost Limit" "Limit by Cost" || fail "cannot choose a cost limit"
grid focus "Cost Limit" "Cost limit" || fail "cannot focus the cost limit"
keys_into '^Cost Limit$' key End shift+Left || fail "cannot select the limit's last digit"
keys_into '^Cost Limit$' type --delay 50 "1" || fail "cannot type the limit"
shot call-details-05-cost-limit
driver press "Cost Limit" OK || fail "cannot press OK in Cost Limit"
driver gone "Cost Limit" || fail "Cost Limit did not close"

step "a key colour is chosen with the keyboard alone"
driver press "$details" "Change Key Colours" || fail "cannot press Change Key Colours"
driver wait "Pick Colours:" || fail "no Pick Colours dialog"
# The keyboard starts on Peak's red; Tab goes to Off-Peak's yellow, Right takes blue.
keys_into '^Pick Colours:$' key Tab Right || fail "cannot type into Pick Colours"
wait_for 5 driver checked "Pick Colours:" "Off-Peak Rate: Blue" || fail "Off-Peak is not blue"
driver checked "Pick Colours:" "Off-Peak Rate: Yellow" && fail "yellow is still chosen too"
shot call-details-05-pick-colours
keys_into '^Pick Colours:$' key Return || fail "cannot press Enter in Pick Colours"
driver gone "Pick Colours:" || fail "Pick Colours did not close"
wait_for 10 grep -q '"Colour2"=dword:00ff0000' "$store" ||
  fail "the Off-Peak colour is not stored: $(grep Colour "$store")"
driver press "$details" OK || fail "cannot press OK"
driver gone "$details" || fail "Call Details did not close"
wait_for 10 grep -q '"LimitType"=dword:00000002' "$store" || fail "the limit type is not stored"
grep -qx '"CostLimit"="0.010000"' "$store" || fail "the cost limit is not stored: $(grep CostLimit "$store")"

step "the next call passes the limit: the main window comes from the tray with the warning"
driver press Tollwick OK || fail "cannot press OK in the main window"
wait_for 10 eval '! main_visible' || fail "OK did not hide the main window to the tray"
"$sim" dial Work --connect-after 1 >/dev/null || fail "tollwick-sim dial Work"
driver wait 'Oh dear' --containing 'entry Work has' --timeout 15 || fail "no limit warning for Work"
wait_for 10 main_visible || fail "the main window did not open for the passed limit"
shot call-details-06-warning
driver press 'Oh dear' No --containing 'entry Work has' || fail "cannot answer the warning"

echo "PASS"
