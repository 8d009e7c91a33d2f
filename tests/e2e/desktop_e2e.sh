#!/usr/bin/env bash
# Tollwick as a user meets it: a virtual desktop with a window manager and a
# tray host, temporary HOME and XDG folders, calls made with the simulator.
# Usage: desktop_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail

tollwick=$1 sim=$2 cli=$3 screens=$4
source "$(dirname "$0")/e2e_desktop.sh"

if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
for tool in openbox trayer xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/tollwick-e2e-XXXXXX)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP

fail() {
  echo "FAIL: $*"
  shot failure
  echo "--- tollwick output"; cat "$work"/tollwick*.log 2>/dev/null
  exit 1
}
step() { echo "== $*"; }
shot() { [ -n "${DISPLAY:-}" ] && import -window root "$screens/$1.png" 2>/dev/null; }

# Waits up to $1 seconds for the command to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

mkdir -p "$screens" "$work/home" "$work/config/Brackwater" "$work/data" "$work/runtime" "$work/sim"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
export TOLLWICK_REMOTE_ACCESS=simulator TOLLWICK_SIM_DIR=$work/sim
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
store=$XDG_CONFIG_HOME/Brackwater/Tollwick.reg

step "virtual desktop"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
start_trayer

visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
main_visible() { visible '^Tollwick$'; }
alive() { kill -0 "$1" 2>/dev/null; }
logged() { "$cli" log dump 2>/dev/null | grep -c '"entry"'; }
has_records() { [ "$(logged)" -ge "$1" ]; }
record_of() { "$cli" log dump 2>/dev/null | grep "\"entry\":\"$1\""; }
cost_of() { record_of "$1" | sed -n 's/.*"cost":\([-0-9.e]*\).*/\1/p'; }
press_in() { # window name, key
  local id
  id=$(xdotool search --onlyvisible --name "$1" | head -n1)
  [ -n "$id" ] || return 1
  xdotool windowactivate --sync "$id" key "$2"
}
stop_tollwick() {
  kill -TERM "$1"
  wait_for 10 bash -c "! kill -0 $1 2>/dev/null" || fail "Tollwick did not end on SIGTERM"
}

cat >"$store" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Brackwater\Tollwick\Phone Entries]
"Work"="Local Call"
REG

step "start: hidden in the tray"
"$tollwick" /Embedding >"$work/tollwick1.log" 2>&1 &
first=$!
pids+=($first)
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
sleep 2
alive $first || fail "Tollwick ended at start"
main_visible && fail "the main window is visible at start"
shot 01-tray

step "double click on the tray icon opens the window; Enter (OK) hides it"
double_click_tray
wait_for 10 main_visible || fail "double click did not open the main window"
shot 02-opened-from-tray
press_in '^Tollwick$' Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Tollwick\$' >/dev/null" ||
  fail "OK did not hide the window"

step "a second copy says it is already running and ends"
"$tollwick" >"$work/tollwick2.log" 2>&1 &
second=$!
pids+=($second)
wait_for 15 visible '^Tollwick$' || fail "no already-running message"
shot 03-already-running
press_in '^Tollwick$' Return
wait_for 10 bash -c "! kill -0 $second 2>/dev/null" || fail "the second copy did not end"
wait "$second"; status=$?
[ $status -eq 0 ] || fail "the second copy ended with status $status"
alive $first || fail "the first copy ended too"

step "an unregistered entry brings the window up; both calls are logged"
"$sim" dial Home --number 5550100 --connect-after 1 >/dev/null || fail "tollwick-sim dial Home"
wait_for 15 main_visible || fail "the new-phone-numbers message did not show the window"
shot 04-new-phone-numbers
"$sim" dial Work --number 5550199 --connect-after 1 >/dev/null || fail "tollwick-sim dial Work"
connected() { [ "$("$sim" list | grep -c $'\tconnected')" -ge "$1" ]; }
wait_for 15 connected 2 || fail "the simulated calls did not connect: $("$sim" list)"
sleep 3 # two heartbeats: both calls are being timed

step "Status shows a connection with its running duration"
# Click the middle of the Status button, placed in dialog units (295, 62, 70, 30)
# of the 373 x 181 window.
main=$(xdotool search --onlyvisible --name '^Tollwick$' | head -n1)
[ -n "$main" ] || fail "the main window is not shown"
info=$(xwininfo -id "$main")
wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
ww=$(sed -n 's/.*Width: *//p' <<<"$info")
wh=$(sed -n 's/.*Height: *//p' <<<"$info")
xdotool mousemove $((wx + ww * 330 / 373)) $((wy + wh * 77 / 181)) click 1
wait_for 10 visible '^(Home|Work)$' || fail "Status did not open the Connection Status dialog"
sleep 1.5
shot 05-connection-status
# Next steps to the other call; the priced one is the registered Work call.
if visible '^Home$'; then shown=Home other=Work; else shown=Work other=Home; fi
press_in "^$shown\$" alt+n || fail "no Connection Status dialog to press Next in"
wait_for 10 visible "^$other\$" || fail "Next did not show the other call ($other)"
sleep 1.5
shot 05-connection-status-next

step "the tray menu works while the dialog is open: Exit asks, Escape answers No"
open_tray_menu $first || fail "the tray menu did not open while the dialog was open"
xdotool key x # E&xit Tollwick
wait_for 10 visible '^Exit Tollwick$' || fail "the tray menu did not work while the dialog was open"
shot 05-exit-question-over-status
press_in '^Exit Tollwick$' Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Exit Tollwick\$' >/dev/null" ||
  fail "the exit question did not close"
alive $first || fail "No to the exit question ended Tollwick"
visible "^$other\$" || fail "No to the exit question closed the Connection Status dialog"

press_in '^(Home|Work)$' Return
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
cat >>"$store" <<'REG'

[HKEY_CURRENT_USER\Software\Brackwater\Tollwick\PhoneLine1\Costings\Local Call]
"LimitType"=dword:00000002
"CostLimit"="0.000000"
"CostRateLimitFlags"=dword:0000000f
REG
"$tollwick" /Embedding >"$work/tollwick3.log" 2>&1 &
third=$!
pids+=($third)
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window after restart"
"$sim" dial Work --connect-after 1 >/dev/null || fail "tollwick-sim dial Work"
wait_for 15 visible '^Oh dear$' || fail "no limit warning"
shot 06-limit-warning
press_in '^Oh dear$' Return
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
