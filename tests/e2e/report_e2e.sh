#!/usr/bin/env bash
# The report as a user meets it: a call that ran from Peak into Off-Peak is
# logged by the real tollwick (simulator backend, a time zone that puts the
# band boundary a few seconds after the call starts), the Connection Summary
# lists it, and a double click on its row shows the Cost Breakdown chart with
# two bars and their costs. Driven through the accessibility tree.
# Usage: report_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail
tollwick=$1 sim=$2 cli=$3 screens=$4
scenario=report
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
start_trayer

# Peak until 12:00 every day, Off-Peak after it, for Local Call on line 1.
store_entries "Work=Local Call"
{
  printf '\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine1\\Costings\\Local Call]\n'
  printf '"MinCallCost"="0.000000"\n"Peak Rate"="0.600000"\n"Off Peak Rate"="0.300000"\n'
  printf '"NumPeakTimeRanges"=dword:00000007\n"NumOffPeakTimeRanges"=dword:00000007\n'
  printf '"NumWeekendTimeRanges"=dword:00000000\n"NumOtherTimeRanges"=dword:00000000\n'
  for d in 0 1 2 3 4 5 6; do
    printf '"Peak Rate Range%d"="%02X00%02X17"\n' $((d + 1)) "$d" "$d"
    printf '"Off Peak Rate Range%d"="%02X18%02X2F"\n' $((d + 1)) "$d" "$d"
  done
} >>"$store"

# A fixed-offset zone whose local time is 11:59:50 eight seconds from now.
export TZ=$(/usr/bin/python3 -c '
import time
now = time.time() + 8
utc = int(now) % 86400
delta = (11 * 3600 + 59 * 60 + 50 - utc) % 86400
if delta > 43200:
    delta -= 86400
west = -delta  # POSIX offsets count west of Greenwich
sign = "-" if west < 0 else "+"
west = abs(west)
print("TWK%s%02d:%02d:%02d" % (sign, west // 3600, west // 60 % 60, west % 60))
')

step "a call from 11:59:50 to past 12:00 is logged with a Peak and an Off-Peak segment"
start_tollwick
sleep 6
"$sim" dial Work --number 5550100 --connect-after 0 >/dev/null || fail "sim dial failed"
sleep 25
"$sim" hangup Work >/dev/null
wait_for 15 has_records 1 || fail "the call was not logged"
"$cli" log dump | grep -q '"band":0' || fail "no Peak segment: $("$cli" log dump)"
"$cli" log dump | grep -q '"band":1' || fail "no Off-Peak segment: $("$cli" log dump)"

step "the report lists the call; a double click on it shows its chart"
open_from_tray
driver press Tollwick Reports || fail "no Reports button"
driver wait 'Connection Summary' --timeout 10 || fail "the report did not open"
shot report-01-summary
# On a loaded machine the second press of the synthetic double click now and
# then never reaches Tollwick (the grid gets the first press and its release
# only). The row is double-clicked again while no dialog shows, three times at
# most; a row that does not open the dialog fails on each.
double_clicks=0
double_click_row() {
  double_clicks=$((double_clicks + 1))
  grid double-click-cell 'Connection Summary' Calls 0 0 || fail "could not double-click the call's row"
  driver wait 'Cost Breakdown' --timeout 8
}
until double_click_row; do
  [ "$double_clicks" -ge 3 ] && fail "no Cost Breakdown dialog after $double_clicks double clicks"
  echo "no Cost Breakdown dialog after double click $double_clicks: the row is double-clicked again"
done
shot report-02-breakdown
chart=$(grid description 'Cost Breakdown' 'Cost breakdown chart')
echo "chart: $chart"
case $chart in
  "Peak Rate: "*"; Off Peak Rate: "*) ;;
  *) fail "the chart does not show a Peak and an Off-Peak bar: '$chart'" ;;
esac
driver press 'Cost Breakdown' OK || fail "no OK in the Cost Breakdown dialog"
driver gone 'Cost Breakdown' --timeout 10 || fail "the Cost Breakdown dialog stayed"

step "a call that ends while the report is open appears on Refresh"
[ "$(rows)" = 1 ] || fail "the report shows $(rows) rows before the second call"
"$sim" dial Work --number 5550100 --connect-after 0 >/dev/null || fail "sim dial failed"
sleep 4
"$sim" hangup Work >/dev/null
# On a loaded machine the heartbeat may see the hang-up only after a first
# Refresh: pressed again until the call is listed.
refreshed_rows() { driver press 'Connection Summary' Refresh && [ "$(rows)" = 2 ]; }
wait_for 20 refreshed_rows ||
  fail "the call that ended is not in the report after Refresh ($(rows) rows)"
has_records 2 || fail "the call that ended was not logged"
shot report-03-refreshed
step "Export writes the grid as tollwick-cli report prints it"
driver press 'Connection Summary' Export || fail "no Export button"
driver wait 'Export Report As' --timeout 10 || fail "no save dialog"
grid set-text 'Export Report As' 'File name:' "$work/exported.txt" || fail "cannot name the file"
driver press 'Export Report As' Save || fail "no Save button"
driver wait 'Exported' --timeout 10 || fail "no success message"
shot report-04-exported
driver press 'Exported' OK
"$cli" report --format tsv >"$work/cli.tsv" || fail "tollwick-cli report failed"
cmp "$work/exported.txt" "$work/cli.tsv" || fail "Export and tollwick-cli report --format tsv differ"
driver press 'Connection Summary' OK
echo "PASS"
