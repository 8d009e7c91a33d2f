#!/usr/bin/env bash
# No call lost while Tollwick itself is away: calls up when it is killed go
# on from their true starts or are logged to the moment it last saw them,
# once, on the simulator and on a pppd fixture tree; a tray that goes away
# and comes back gets the icon again; the main window shows whenever an
# unregistered entry connects, also after a second copy was refused.
# Usage: continuity_e2e.sh SCENARIO TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
#   SCENARIO: sim | pppd | tray | main-window [RUNS]
set -uo pipefail

scenario=$1 tollwick=$2 sim=$3 cli=$4 screens=$5
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
# Started as the desktop starts it, without the splash.
start() { start_tollwick /Embedding; }

slack=2
log=$XDG_DATA_HOME/Tollwick/Tollwick.log
running=$log.running

# Work, Home and provider are Local Calls at 6.00 a minute with a cost limit
# of 1000.00, so that every call adds its cost to the limit total.
store_tariff() {
  store_entries "${@/%/=Local Call}"
  flat_rate "Local Call" 6.000000 0.00 1000.000000
}
total_cost() {
  /usr/bin/python3 - "$store" <<'PY'
import sys
section = None
total = "0"
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.strip()
    if line.startswith("["):
        section = line
    elif section and section.endswith("\\Costings\\Local Call]") and line.startswith('"TotalCost"='):
        total = line.split("=", 1)[1].strip('"')
print(total)
PY
}
# The logged cost of ENTRY's call and what tollwick-cli prices its span at.
logged_cost() {
  "$cli" log dump | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    if r["entry"] == sys.argv[1]: print(r["cost"])' "$1"
}
priced_cost() { # start end (seconds since 1970)
  "$cli" price --type "Local Call" --start "$(date -d "@$1" '+%Y-%m-%d %H:%M:%S')" \
    --end "$(date -d "@$2" '+%Y-%m-%d %H:%M:%S')" --json |
    /usr/bin/python3 -c 'import json, sys; print(json.loads(sys.stdin.readline())["cost"])'
}
sum() { awk -v a="$1" -v b="${2:-0}" 'BEGIN { printf "%.6f", a + b }'; }
# The true start kept for ENTRY in the running file (seconds since 1970).
kept_start() {
  awk -v e="entry=$1" '$0 == e { found = 1 } found && /^start=/ { sub("start=", ""); print; exit }' \
    "$running" 2>/dev/null
}
kill_tollwick() {
  kill -KILL "$tollwick_pid"
  wait_for 10 bash -c "! kill -0 $tollwick_pid 2>/dev/null" || fail "Tollwick did not die on SIGKILL"
}
# ENTRY's one record: starts at START and ends within 60 s before END (the hang-up).
expect_record() { # entry start end
  local s e
  [ "$(logged_entry "$1")" -eq 1 ] || fail "$1 logged $(logged_entry "$1") times: $("$cli" log dump)"
  read -r s e _ <<<"$(call_times "$1")"
  near "$s" "$2" $slack || fail "$1 logged as starting at $s, up since $2"
  awk -v e="$e" -v d="$3" -v t=$slack 'BEGIN { exit !(e <= d + t && e >= d - 60) }' ||
    fail "$1 logged as ending at $e, hung up at $3"
  local cost priced
  cost=$(logged_cost "$1")
  priced=$(priced_cost "$s" "$e")
  echo "$1: $s-$e, logged at $cost, priced at $priced"
  near "$cost" "$priced" 0.001 || fail "$1 logged at $cost, tollwick-cli prices it at $priced"
  near "$cost" 0 0.001 && fail "$1 logged at no cost"
}
logged_entry() { "$cli" log dump 2>/dev/null | grep -c "\"entry\":\"$1\""; }
# Two more starts log nothing again and leave the limit total as it is.
restarts_add_nothing() { # records total
  local run
  for run in 1 2; do
    stop_tollwick
    start
    sleep 3
    [ "$(logged)" -eq "$1" ] || fail "restart $run: $(logged) records, not $1: $("$cli" log dump)"
    near "$(total_cost)" "$2" 0.001 || fail "restart $run: limit total $(total_cost), not $2"
  done
}

case $scenario in
sim)
  store_tariff Work Home
  start_trayer
  start
  "$sim" dial Work --connect-after 0 >/dev/null && work_up=$(date +%s) || fail "dial Work"
  "$sim" dial Home --connect-after 0 >/dev/null && home_up=$(date +%s) || fail "dial Home"
  wait_for 15 bash -c "[ \"\$(grep -c '^call$' '$running' 2>/dev/null)\" = 2 ]" ||
    fail "the calls were not kept: $(cat "$running" 2>&1)"
  work_kept=$(kept_start Work) home_kept=$(kept_start Home)
  near "$work_kept" "$work_up" $slack || fail "Work kept as starting at $work_kept, up at $work_up"

  step "killed during both calls; the next start goes on with both from their true starts"
  sleep 2
  kill_tollwick
  start
  sleep 3
  [ "$(logged)" -eq 0 ] || fail "a call still up was logged: $("$cli" log dump)"
  [ "$(kept_start Work)" = "$work_kept" ] || fail "Work now kept from $(kept_start Work)"
  [ "$(kept_start Home)" = "$home_kept" ] || fail "Home now kept from $(kept_start Home)"

  step "Home hangs up: one record from its true start"
  home_down=$(date +%s)
  "$sim" hangup Home >/dev/null
  wait_for 15 has_records 1 || fail "Home was not logged"
  expect_record Home "$home_up" "$home_down"
  home_cost=$(logged_cost Home)
  near "$(total_cost)" "$home_cost" 0.001 || fail "limit total $(total_cost) after Home ($home_cost)"

  step "killed again; Work hangs up while Tollwick is away"
  kill_tollwick
  work_down=$(date +%s)
  "$sim" hangup Work >/dev/null
  sleep 2
  start
  wait_for 15 has_records 2 || fail "Work was not logged at the next start: $("$cli" log dump)"
  expect_record Work "$work_up" "$work_down"
  total=$(sum "$home_cost" "$(logged_cost Work)")
  near "$(total_cost)" "$total" 0.001 || fail "limit total $(total_cost), not $total"
  grep -q 'logged to the moment it last saw them' "$work/tollwick-3.log" ||
    fail "nothing said about the call logged at its last seen moment"
  open_from_tray
  shot sim-logged-at-last-seen
  [ -e "$running" ] && fail "calls are still kept: $(cat "$running")"
  restarts_add_nothing 2 "$total"
  ;;

pppd)
  # /run, /proc, /sys/class/net and /etc/ppp of a system whose pppd (pid
  # 4242) has had ppp0 up for two minutes.
  root=$work/pppd
  mkdir -p "$root/run" "$root/proc/4242" "$root/sys/class/net/ppp0" "$root/etc"
  cp -r "$e2e_dir/../platform/pppd_fixtures/etc/." "$root/etc/"
  booted=$(($(date +%s) - 86400)) ticks=$(getconf CLK_TCK)
  echo "btime $booted" >"$root/proc/stat"
  fields=$(printf ' 0%.0s' $(seq 4 21))
  echo "4242 (pppd) S$fields $(((86400 - 300) * ticks)) 0 0" >"$root/proc/4242/stat"
  printf 'pppd\0call\0provider\0' >"$root/proc/4242/cmdline"
  echo 0x10d1 >"$root/sys/class/net/ppp0/flags"
  echo 7 >"$root/sys/class/net/ppp0/ifindex"
  up_since=$(($(date +%s) - 120))
  echo 4242 >"$root/run/ppp0.pid"
  touch -d "@$up_since" "$root/run/ppp0.pid"
  export TOLLWICK_REMOTE_ACCESS=pppd TOLLWICK_PPPD_ROOT=$root
  store_tariff provider
  start_trayer

  step "a link up since before the start is timed from when it came up"
  start
  wait_for 15 test -s "$running" || fail "the call was not kept"
  near "$(kept_start provider)" "$up_since" $slack ||
    fail "kept as starting at $(kept_start provider), up since $up_since"
  open_from_tray
  driver press Tollwick Status || fail "no Status button"
  driver wait provider --timeout 10 || fail "no Connection Status dialog"
  sleep 1
  shot pppd-status-reported-start
  driver press provider OK

  step "its terminal closed (SIGHUP); the pppd stays up: the next start goes on with its link"
  kill -HUP "$tollwick_pid"
  wait_for 10 bash -c "! kill -0 $tollwick_pid 2>/dev/null" || fail "Tollwick did not end on SIGHUP"
  [ "$(logged)" -eq 0 ] || fail "a call still up was logged at the end: $("$cli" log dump)"
  start
  sleep 3
  [ "$(logged)" -eq 0 ] || fail "a call still up was logged: $("$cli" log dump)"
  near "$(kept_start provider)" "$up_since" $slack || fail "now kept from $(kept_start provider)"

  step "killed again; the link goes down while Tollwick is away"
  kill_tollwick
  down=$(date +%s)
  rm -rf "$root/sys/class/net/ppp0" "$root/proc/4242" "$root/run/ppp0.pid"
  start
  wait_for 15 has_records 1 || fail "the call was not logged: $("$cli" log dump)"
  expect_record provider "$up_since" "$down"
  cost=$(logged_cost provider)
  near "$(total_cost)" "$cost" 0.001 || fail "limit total $(total_cost), not $cost"
  restarts_add_nothing 1 "$cost"
  ;;

tray)
  store_entries "Work=Local Call"
  start_trayer
  trayer_pid=${pids[-1]}
  start
  open_from_tray

  step "trayer ends: OK minimises the window to the taskbar"
  kill "$trayer_pid"
  gone_at=$SECONDS
  wait_for 10 grep -q 'system tray has gone' "$work/tollwick.log" || fail "the tray's end went unseen"
  id=$(xdotool search --onlyvisible --name '^Tollwick$' | head -n1)
  driver press Tollwick OK || fail "no OK button"
  wait_for 5 bash -c "xprop -id $id WM_STATE | grep -q Iconic" ||
    fail "the window is not minimised: $(xprop -id "$id" WM_STATE)"
  shot tray-gone-minimised

  step "trayer back 10 s later: the icon docks again, OK hides the window in it"
  sleep $((10 - (SECONDS - gone_at) > 0 ? 10 - (SECONDS - gone_at) : 0))
  start_trayer
  wait_for 20 tray_docked || fail "the icon did not dock again"
  shot tray-back
  open_from_tray
  driver press Tollwick OK || fail "no OK button"
  driver gone Tollwick --timeout 10 || fail "OK did not put the window into the tray"
  ;;

main-window)
  # Started hidden, a second copy refused with Return, then a registered and
  # an unregistered entry connect at once: the window shows every time.
  runs=${TOLLWICK_E2E_RUNS:-3}
  store_entries "Demon=Local Call"
  start_trayer
  for run in $(seq "$runs"); do
    step "run $run of $runs"
    start_tollwick /Embedding
    wait_for 20 tray_docked || fail "no Tollwick icon in the tray"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tollwick" /Embedding >"$work/second-$run.log" 2>&1 &
    second=$!
    pids+=($second)
    wait_for 15 visible '^Tollwick$' || fail "no already-running message"
    keys_into '^Tollwick$' key Return
    wait_for 10 bash -c "! kill -0 $second 2>/dev/null" || fail "the second copy did not end"
    "$sim" dial Demon --connect-after 1 >/dev/null || fail "dial Demon"
    "$sim" dial "Stranger$run" --connect-after 1 >/dev/null || fail "dial Stranger$run"
    wait_for 10 main_visible || fail "run $run: the main window did not show"
    "$sim" hangup Demon >/dev/null
    "$sim" hangup "Stranger$run" >/dev/null
    wait_for 15 has_records $((2 * run)) || fail "run $run: the calls were not logged"
    stop_tollwick
  done
  ;;

*)
  echo "usage: continuity_e2e.sh sim|pppd|tray|main-window TOLLWICK SIM CLI SCREENS"
  exit 2
  ;;
esac

step "SIGTERM ends Tollwick"
stop_tollwick
echo "PASS"
