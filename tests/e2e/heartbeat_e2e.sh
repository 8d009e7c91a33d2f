#!/usr/bin/env bash
# The heartbeat as a user meets it on a virtual desktop: every call is timed,
# warned about and logged to the second it ended while any box of Tollwick's
# waits, and a tray that comes late still gets the icon. One scenario a run,
# so that ctest runs them side by side.
# Usage: heartbeat_e2e.sh SCENARIO TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
#   SCENARIO: warning | status | box-up | status-limit | late-tray | purge | killed
set -uo pipefail

scenario=$1 tollwick=$2 sim=$3 cli=$4 screens=$5
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop

# Both ends of a logged call are within this many seconds of the simulator's.
slack=2

# Writes a store that registers the entries to Local Call.
registered() { store_entries "${@/%/=Local Call}"; }

sim_dial() { "$sim" dial "$1" --connect-after 1 >/dev/null || fail "tollwick-sim dial $1"; }
sim_hangup() { "$sim" hangup "$1" >/dev/null || fail "tollwick-sim hangup $1"; }
call_connected() { "$sim" list | grep $'\t'"$1"$'\t' | grep -q $'\tconnected'; }

case $scenario in
warning)
  registered Work Work2
  zero_cost_limit "Local Call"
  start_trayer
  start_tollwick

  step "a call past its cost limit is warned about"
  sim_dial Work
  driver wait 'Oh dear' --containing 'entry Work has' --timeout 15 || fail "no warning for Work"

  step "while that box waits, a second call past the limit gets its own warning"
  sim_dial Work2
  driver wait 'Oh dear' --containing 'entry Work2 has' --timeout 15 ||
    fail "the second call was not warned about while the first warning waited"
  shot warning-two-boxes
  driver press 'Oh dear' No --containing 'entry Work2 has' || fail "could not answer the second warning"

  step "a third call dialled and hung up meanwhile"
  sim_dial Home
  wait_for 15 call_connected Home || fail "Home did not connect: $("$sim" list)"
  home_up=$(now)
  sleep 6
  home_down=$(now)
  sim_hangup Home

  step "the first call hangs up during its box, which is answered later"
  work_down=$(now)
  sim_hangup Work
  sleep 6
  driver wait 'Oh dear' --containing 'entry Work has' --timeout 1 || fail "the first warning went away"
  driver press 'Oh dear' No --containing 'entry Work has' || fail "could not answer the first warning"
  wait_for 15 has_records 2 || fail "the calls were not logged: $("$cli" log dump)"

  read -r _ _ home_length <<<"$(call_times Home)"
  near "$home_length" "$(awk -v a="$home_down" -v b="$home_up" 'BEGIN { print a - b }')" $slack ||
    fail "Home logged as $home_length s long: $(call_times Home)"
  read -r _ work_end _ <<<"$(call_times Work)"
  near "$work_end" "$work_down" $slack ||
    fail "Work logged as ending at $work_end, hung up at $work_down"
  kill -0 "$tollwick_pid" || fail "Tollwick ended"
  ;;

status)
  registered Work
  start_trayer
  start_tollwick
  sim_dial Work
  sim_dial Home
  wait_for 15 connected 2 || fail "the calls did not connect: $("$sim" list)"
  sleep 2 # both are being timed

  step "Status opens the Connection Status dialog"
  open_from_tray
  driver press Tollwick Status || fail "no Status button"
  shown_window() { driver windows | grep -xE 'Work|Home'; }
  wait_for 10 shown_window >/dev/null || fail "no Connection Status dialog"
  shown=$(shown_window | head -n1)
  if [ "$shown" = Work ]; then other=Home; else other=Work; fi

  step "the shown call ends; the other ends while the dialog's question waits"
  sim_hangup "$shown"
  driver wait 'Connection terminated' --timeout 10 || fail "no question after $shown ended"
  shot status-question
  other_down=$(now)
  sim_hangup "$other"
  sleep 6
  driver press 'Connection terminated' Yes || fail "could not answer the question"
  driver press 'Connection terminated' OK --timeout 10 || fail "no closing message"
  wait_for 15 has_records 2 || fail "the calls were not logged: $("$cli" log dump)"
  read -r _ other_end _ <<<"$(call_times "$other")"
  near "$other_end" "$other_down" $slack ||
    fail "$other logged as ending at $other_end, hung up at $other_down"
  ;;

box-up)
  registered Work
  start_trayer
  start_tollwick
  sim_dial Work
  wait_for 15 call_connected Work || fail "Work did not connect: $("$sim" list)"

  step "a call hung up under a box is in the log within two seconds, the box still up"
  open_from_tray
  driver press Tollwick Reports || fail "no Reports button"
  driver wait 'Read Error' --containing 'no history' --timeout 10 || fail "no 'no history' box"
  sim_hangup Work
  wait_for 2 has_records 1 || fail "not logged within 2 s: $("$cli" log dump 2>&1)"
  driver wait 'Read Error' --timeout 1 || fail "the box went away"
  shot box-up-logged
  driver press 'Read Error' OK || fail "could not close the box"
  ;;

status-limit)
  registered Home Home2
  flat_rate "Local Call" 0.000000 0.05 0.07
  start_trayer
  start_tollwick
  sim_dial Home
  sim_dial Home2
  wait_for 15 connected 2 || fail "the calls did not connect: $("$sim" list)"

  step "Home ends while the Status dialog shows Home2: Home2 is warned about at once"
  open_from_tray
  driver press Tollwick Status || fail "no Status button"
  status_shown() { driver windows | grep -qxE 'Home|Home2'; }
  wait_for 10 status_shown || fail "no Connection Status dialog"
  driver windows | grep -qx Home2 || driver press Home Next || fail "could not step to Home2"
  driver wait Home2 --timeout 5 || fail "the dialog does not show Home2"
  sim_hangup Home
  driver wait 'Oh dear' --containing 'entry Home2 has been exceeded' --timeout 5 ||
    fail "no warning about Home2 while the dialog is open"
  driver wait Home2 --timeout 1 || fail "the Status dialog went away"
  shot status-limit-warning
  [ "$(logged)" -eq 1 ] || fail "Home is not logged: $("$cli" log dump 2>&1)"
  driver press 'Oh dear' No || fail "could not answer the warning"
  ;;

late-tray)
  registered Work
  started=$SECONDS
  start_tollwick

  step "with no tray the window is shown; OK minimises it"
  driver wait Tollwick --timeout 40 || fail "the window was not shown without a tray"
  driver press Tollwick OK || fail "no OK button"
  sleep 1
  kill -0 "$tollwick_pid" || fail "Tollwick ended"

  step "trayer starts 40 s after Tollwick: the icon appears"
  sleep $((40 - (SECONDS - started) > 0 ? 40 - (SECONDS - started) : 0))
  start_trayer
  wait_for 20 grep -q 'system tray has appeared' "$work/tollwick.log" ||
    fail "the late tray got no icon"
  sleep 1
  shot late-tray
  open_from_tray
  driver press Tollwick OK || fail "no OK button"
  driver gone Tollwick --timeout 10 || fail "OK did not put the window into the tray"
  ;;

purge)
  registered Work
  cat >>"$store" <<'REG'

[HKEY_CURRENT_USER\Software\Brackwater\Tollwick\Settings]
"AutoPurge"=dword:00000000
REG
  start_trayer
  step "one call logged, then the log grown past 500 KB by copies of it"
  start_tollwick
  sim_dial Work
  wait_for 15 call_connected Work || fail "Work did not connect: $("$sim" list)"
  sleep 2
  sim_hangup Work
  wait_for 15 has_records 1 || fail "the first call was not logged"
  stop_tollwick
  log=$XDG_DATA_HOME/Brackwater/Tollwick.log
  [ -f "$log" ] || log=$(find "$work" -name Tollwick.log | head -n1)
  for _ in $(seq 13); do cat "$log" "$log" >"$log.new" && mv "$log.new" "$log"; done
  [ "$(stat -c %s "$log")" -gt 500000 ] || fail "the log did not grow: $(stat -c %s "$log")"
  before=$(logged)

  step "while the start-up purge question waits, a call is timed to its end"
  start_tollwick
  driver wait Tollwick --containing 'Purge it now?' --timeout 15 || fail "no purge question"
  sim_dial Work
  wait_for 15 call_connected Work || fail "Work did not connect: $("$sim" list)"
  sleep 3
  work_down=$(now)
  sim_hangup Work
  sleep 4 # the heartbeat sees it end
  shot purge-question

  step "SIGTERM during the question ends Tollwick, logs the call and keeps the log"
  kill -TERM "$tollwick_pid"
  wait_for 10 bash -c "! kill -0 $tollwick_pid 2>/dev/null" ||
    fail "Tollwick did not end on SIGTERM while the purge question was up"
  [ "$(logged)" -eq $((before + 1)) ] || fail "expected $((before + 1)) records, found $(logged)"
  read -r _ work_end _ <<<"$(call_times Work | tail -n1)"
  near "$work_end" "$work_down" $slack ||
    fail "Work logged as ending at $work_end, hung up at $work_down"
  echo "PASS"
  exit 0
  ;;

killed)
  registered Work
  flat_rate "Local Call" 6.000000 0.00
  start_trayer
  start_tollwick
  kept() { find "$work" -name 'Tollwick*.pending' -size +0 | grep -q .; }

  step "a call ends while the Settings dialog is open: it is logged at once, the dialog still up"
  sim_dial Work
  wait_for 15 call_connected Work || fail "Work did not connect: $("$sim" list)"
  double_click_tray
  driver wait Tollwick --timeout 10 || fail "double click did not open the main window"
  driver press Tollwick Settings || fail "no Settings button"
  driver wait "Tollwick Settings" --timeout 10 || fail "no Settings dialog"
  sleep 4
  work_down=$(now)
  sim_hangup Work
  wait_for 4 has_records 1 || fail "the ended call was not logged: $("$cli" log dump 2>&1)"
  driver wait "Tollwick Settings" --timeout 1 || fail "the Settings dialog went away"
  shot killed-settings-open
  kept && fail "the logged call is still kept: $(find "$work" -name 'Tollwick*.pending')"

  step "Tollwick is killed with the dialog up; the next start logs nothing twice"
  kill -KILL "$tollwick_pid"
  wait_for 10 bash -c "! kill -0 $tollwick_pid 2>/dev/null" || fail "Tollwick did not die on SIGKILL"
  start_tollwick
  sleep 2
  [ "$(logged)" -eq 1 ] || fail "expected 1 record, found $(logged): $("$cli" log dump)"
  read -r work_start work_end _ <<<"$(call_times Work)"
  near "$work_end" "$work_down" $slack ||
    fail "Work logged as ending at $work_end, hung up at $work_down"
  at() { date -d "@$1" '+%Y-%m-%d %H:%M:%S'; }
  priced=$("$cli" price --type "Local Call" --start "$(at "$work_start")" --end "$(at "$work_end")" \
    --json) || fail "price failed: $priced"
  cost_of() { /usr/bin/python3 -c 'import json, sys; print(json.loads(sys.stdin.readline())["cost"])'; }
  logged_cost=$("$cli" log dump | cost_of)
  true_cost=$(cost_of <<<"$priced")
  echo "logged cost $logged_cost, priced $true_cost"
  near "$logged_cost" "$true_cost" 0.001 || fail "Work logged at $logged_cost, priced at $true_cost"
  near "$logged_cost" 0 0.001 && fail "Work logged at no cost"
  ;;

*)
  echo "usage: heartbeat_e2e.sh warning|status|box-up|status-limit|late-tray|purge|killed TOLLWICK SIM CLI SCREENS"
  exit 2
  ;;
esac

step "SIGTERM ends Tollwick"
stop_tollwick
echo "PASS"
