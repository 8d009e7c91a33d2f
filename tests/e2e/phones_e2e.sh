#!/usr/bin/env bash
# Phone entries and phone lines as a user meets them: an entry that is not
# registered dials, is registered to Local Call in the Phone Entry Manager and
# its next call is priced as Local Call; a second phone line is added in the
# Phone Line Manager and made current, and the next call is logged on it.
# Driven through the accessibility tree.
# Usage: phones_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail
tollwick=$1 sim=$2 cli=$3 screens=$4
scenario=phones
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
start_trayer
last_record() { "$cli" log dump 2>/dev/null | tail -n 1; }
call() { # ENTRY: a call of a few seconds, logged
  local before
  before=$(logged)
  "$sim" dial "$1" --number 5550100 --connect-after 0 >/dev/null || fail "sim dial failed"
  wait_for 10 connected 1 || fail "the call did not connect"
  sleep 3
  "$sim" hangup "$1" >/dev/null
  wait_for 15 has_records $((before + 1)) || fail "the call was not logged"
}

step "an unregistered entry dials: the main window asks for it to be registered"
start_tollwick
call Dialup
driver wait Tollwick --timeout 10 || fail "the main window did not come up for the new entry"
last_record | grep -q '"call_type":"Not available"' || fail "unregistered call: $(last_record)"

step "the entry is registered to Local Call in the Phone Entry Manager"
driver press Tollwick 'Phone Entries' || fail "no Phone Entries button"
driver wait 'Phone Entry Manager' --timeout 10 || fail "no Phone Entry Manager"
grid click-item 'Phone Entry Manager' Unregistered Dialup || fail "Dialup is not listed"
grid click-item 'Phone Entry Manager' 'Call types' 'Local Call' || fail "no Local Call"
wait_for 10 grep -qx '"Dialup"="Local Call"' "$store" || fail "the registration is not stored"
shot phones-01-registered
driver press 'Phone Entry Manager' OK
driver gone 'Phone Entry Manager' --timeout 10 || fail "the manager stayed open"

step "its next call is priced as Local Call"
call Dialup
last_record | grep -q '"call_type":"Local Call"' || fail "not priced as Local Call: $(last_record)"
last_record | grep -q '"cost":0,' && fail "Local Call cost nothing: $(last_record)"

step "a second phone line is added and made current"
driver press Tollwick 'Phone Lines' || fail "no Phone Lines button"
driver wait 'Phone Line Manager' --timeout 10 || fail "no Phone Line Manager"
driver press 'Phone Line Manager' Add || fail "no Add button"
driver wait 'New Phone Line' --timeout 10 || fail "no prompt for the new line"
grid set-text 'New Phone Line' - Office || fail "cannot type the new line's name"
driver press 'New Phone Line' OK || fail "no OK in the prompt"
driver gone 'New Phone Line' --timeout 10 || fail "the prompt stayed"
driver press 'Phone Line Manager' 'Set Current' || fail "no Set Current button"
wait_for 10 grep -qx '"CurrentPhoneLine"="PhoneLine2"' "$store" || fail "the new line is not current"
shot phones-02-line-added
driver press 'Phone Line Manager' OK
driver gone 'Phone Line Manager' --timeout 10 || fail "the manager stayed open"

step "the next call is logged on the new line"
call Dialup
last_record | grep -q '"phone_line":"Office"' || fail "not on the new line: $(last_record)"
echo "PASS"
