#!/usr/bin/env bash
# Tollwick with its default remote access on a desktop whose NetworkManager
# (python3-dbusmock's template on a private system bus) serves a GSM
# connection: the call is shown, logged priced when NetworkManager ends it,
# and a limit warning's Yes deactivates it through NetworkManager.
# Usage: nm_e2e.sh TOLLWICK TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail

tollwick=$1 cli=$2 screens=$3
scenario=nm
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
[ -x /usr/bin/dbus-daemon ] || { echo "SKIP: dbus-daemon is not installed"; exit 77; }
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null || { echo "SKIP: python3-dbusmock is not installed"; exit 77; }
start_desktop
unset TOLLWICK_REMOTE_ACCESS # the default: auto

control() { /usr/bin/python3 "$e2e_dir/../platform/nm_mock/nm_mock_control.py" "$@"; }

step "NetworkManager on a private system bus"
/usr/bin/dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/system_bus" \
  >"$work/system-bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$work/system_bus" || fail "the system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
DBUS_SESSION_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS /usr/bin/python3 -m dbusmock \
  --template networkmanager >"$work/nm-mock.log" 2>&1 &
pids+=($!)
control wait || fail "the NetworkManager mock did not start"

store_entries "Vodafone UK=Local Call" "Three=National Call"
zero_cost_limit "National Call"
start_trayer
vodafone=$(control modem "Vodafone UK" '*99#' modem0) || fail "no modem connection in the mock"
start_tollwick

step "the Connection Status dialog shows Vodafone UK"
# Status is pressed once Tollwick has seen the call (on a loaded machine
# that may take a few heartbeats).
open_status() {
  driver wait Tollwick --timeout 1 >/dev/null 2>&1 || double_click_tray
  driver wait Tollwick --timeout 5 && driver press Tollwick Status &&
    driver wait 'Vodafone UK' --timeout 5
}
sleep 2
wait_for 30 open_status || fail "no Connection Status dialog for Vodafone UK"
sleep 1
shot nm-status

step "NetworkManager ends the call: it is logged priced"
control remove "$vodafone" || fail "could not deactivate in the mock"
driver wait 'Connection terminated' --timeout 20 || fail "no question after the call ended"
driver press 'Connection terminated' OK || fail "could not close the message"
wait_for 30 has_records 1 || fail "the call was not logged: $("$cli" log dump)"
record=$("$cli" log dump | grep '"entry":"Vodafone UK"') || fail "no record of Vodafone UK"
echo "$record"
grep -q '"number":"\*99#"' <<<"$record" || fail "the record has not the number *99#"
grep -q '"call_type":"Local Call"' <<<"$record" || fail "the record is not priced as a Local Call"
grep -q '"cost":' <<<"$record" || fail "the record has no cost"

step "a limit warning's Yes deactivates the call through NetworkManager"
control modem "Three" '*99***1#' modem1 >/dev/null || fail "no second modem connection"
driver wait 'Oh dear' --containing 'entry Three has' --timeout 30 || fail "no limit warning for Three"
shot nm-warning
driver press 'Oh dear' Yes --containing 'entry Three has' || fail "could not answer the warning"
gone_from_nm() { ! control active | grep -qx Three; }
wait_for 20 gone_from_nm || fail "Three is still active in NetworkManager: $(control active)"
wait_for 30 has_records 2 || fail "Three was not logged: $("$cli" log dump)"

step "SIGTERM ends Tollwick"
stop_tollwick
echo "PASS"
