#!/usr/bin/env bash
# Other call types on a virtual desktop with the simulator backend, driven
# through the accessibility tree: the main window's Other Call Types button
# opens the dialog; a type is added, renamed and deleted through the input
# prompt; tollwick-cli prices a call of the new type's key by the default
# timetable.
# Usage: call_types_e2e.sh TOLLWICK TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail

tollwick=$1 cli=$2 screens=$3
scenario=types
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
start_trayer

step "Other Call Types opens from the main window"
start_tollwick /Embedding
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
open_from_tray
driver press Tollwick "Other Call Types" || fail "cannot press Other Call Types"
wait_for 10 visible '^Other Call Types$' || fail "no Other Call Types dialog"

step "a type is added"
driver press "Other Call Types" Add || fail "cannot press Add"
wait_for 10 visible '^New call type$' || fail "no prompt for the new call type"
keys_into '^New call type$' type --delay 50 "Broadband" || fail "cannot type the new name"
driver press "New call type" OK || fail "cannot press OK in the prompt"
wait_for 10 grep -qx '"Other Call 1"="Broadband"' "$store" || fail "the new type is not stored"
grep -qx '"NumOtherCallTypes"=dword:00000001' "$store" || fail "the count is not stored"
shot types-01-added

step "tollwick-cli prices a call of the new type by the default timetable"
priced=$("$cli" price --type "Other Call 1" --start "2026-12-14 10:00:00" --end "2026-12-14 10:10:00") ||
  fail "price failed: $priced"
echo "$priced"
grep -q '0\.30' <<<"$priced" || fail "ten peak minutes are not 0.30 by the default rates"

step "the type is renamed"
driver press "Other Call Types" Rename || fail "cannot press Rename"
wait_for 10 visible '^Rename call type$' || fail "no prompt for the new name"
keys_into '^Rename call type$' key Home shift+End || fail "cannot select the old name"
keys_into '^Rename call type$' type --delay 50 "Fibre" || fail "cannot type the new name"
driver press "Rename call type" OK || fail "cannot press OK in the prompt"
wait_for 10 grep -qx '"Other Call 1"="Fibre"' "$store" || fail "the new name is not stored"

step "the type is deleted"
driver press "Other Call Types" Delete || fail "cannot press Delete"
wait_for 10 grep -qx '"Other Call 1"="SpareSlot"' "$store" || fail "the slot is not freed"
shot types-02-deleted
driver press "Other Call Types" OK || fail "cannot press OK"
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Other Call Types\$' >/dev/null" ||
  fail "the dialog did not close"
visible '^Tollwick$' || fail "the main window went away"

echo "PASS"
