#!/usr/bin/env bash
# Tollwick under a StatusNotifierItem host, where the panel shows the icon
# over D-Bus and reports one activation instead of a double click: on X11
# (Xvfb, openbox, no XEmbed tray) and on Wayland (headless weston). The host
# is sni_host.py on the scenario's private session bus; windows are driven
# through the accessibility tree.
# Usage: tray_hosts_e2e.sh x11|wayland TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail
scenario=$1 tollwick=$2 sim=$3 cli=$4 screens=$5
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"

sni() { /usr/bin/python3 "$e2e_dir/sni_host.py" "$@"; }
menu_state() { sni menu | grep "^$1"$'\t' | cut -f2; }

# A Wayland session: headless weston with the pixman renderer (so that it
# can take screenshots) and the accessibility bus; no X server at all.
start_wayland_desktop() {
  command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
  require_pyatspi
  private_home
  weston --backend=headless-backend.so --use-pixman --debug --socket=wayland-e2e \
    --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
  pids+=($!)
  wait_for 20 test -S "$XDG_RUNTIME_DIR/wayland-e2e" || fail "weston did not start"
  export WAYLAND_DISPLAY=wayland-e2e QT_QPA_PLATFORM=wayland
  start_a11y_bus
}
# Screenshots through the compositor (weston --debug allows its screenshooter).
wayland_shot() {
  (cd "$work" && rm -f wayland-screenshot-*.png && timeout 10 weston-screenshooter >/dev/null 2>&1 &&
    mv wayland-screenshot-*.png "$screens/$scenario-$1.png") 2>/dev/null
}
picture() { if [ "$scenario" = wayland ]; then wayland_shot "$1"; else shot "$scenario-$1"; fi; }

case $scenario in
  x11) start_desktop ;;
  wayland) start_wayland_desktop ;;
  *) echo "usage: $0 x11|wayland ..."; exit 2 ;;
esac

store_entries "Work=Local Call"

step "a StatusNotifierItem host on the session bus"
/usr/bin/python3 "$e2e_dir/sni_host.py" serve >"$work/sni.log" 2>&1 &
host=$!
pids+=($host)
wait_for 10 grep -q ready "$work/sni.log" || fail "the host did not start"

step "start: the item is registered with its tool-tip and menu; no window"
start_tollwick
sni wait-item 15 >/dev/null || fail "no StatusNotifierItem registered"
[ "$(sni tooltip | cut -f1)" = "Tollwick (BT)" ] || fail "tool-tip: $(sni tooltip)"
[ "$(menu_state 'Open Tollwick')" = enabled ] || fail "menu: $(sni menu)"
[ "$(menu_state 'Exit Tollwick')" = enabled ] || fail "menu: $(sni menu)"
driver gone Tollwick --timeout 2 || fail "the main window is showing at start"

step "the host's activation opens the main window; OK puts it back"
sni activate || fail "Activate was refused"
driver wait Tollwick --timeout 10 || fail "activation did not open the main window"
picture 01-activated
driver press Tollwick OK || fail "no OK button"
driver gone Tollwick --timeout 10 || fail "OK did not hide the window"

step "a second copy says it is already running and ends"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tollwick" >"$work/tollwick-second.log" 2>&1 &
second=$!
pids+=($second)
driver wait Tollwick --timeout 15 || fail "no already-running message"
driver press Tollwick OK || fail "no OK in the already-running message"
wait_for 10 bash -c "! kill -0 $second 2>/dev/null" || fail "the second copy did not end"

step "Open in the exported menu opens it too"
sni click 'Open Tollwick' || fail "no Open item"
driver wait Tollwick --timeout 10 || fail "Open did not open the main window"
driver press Tollwick OK

if [ "$scenario" = x11 ]; then
  step "the host goes away: OK minimises the window to the taskbar"
  driver gone Tollwick --timeout 10 || fail "OK did not hide the window"
  sni activate || fail "Activate was refused"
  driver wait Tollwick --timeout 10 || fail "activation did not open the main window"
  id=$(xdotool search --onlyvisible --name '^Tollwick$' | head -n1)
  kill "$host"
  gone_at=$SECONDS
  wait_for 10 grep -q 'system tray has gone' "$work/tollwick.log" || fail "the host's end went unseen"
  driver press Tollwick OK || fail "no OK button"
  wait_for 5 bash -c "xprop -id $id WM_STATE | grep -q Iconic" ||
    fail "the window is not minimised: $(xprop -id "$id" WM_STATE)"

  step "the host back 10 s later: the item is registered again; OK hides the window"
  sleep $((10 - (SECONDS - gone_at) > 0 ? 10 - (SECONDS - gone_at) : 0))
  /usr/bin/python3 "$e2e_dir/sni_host.py" serve >"$work/sni-2.log" 2>&1 &
  pids+=($!)
  wait_for 10 grep -q ready "$work/sni-2.log" || fail "the host did not start again"
  sni wait-item 15 >/dev/null || fail "the item was not registered with the new host"
  wait_for 10 grep -q 'system tray is back' "$work/tollwick.log" || fail "the host's return went unseen"
  [ "$(sni tooltip | cut -f1)" = "Tollwick (BT)" ] || fail "tool-tip: $(sni tooltip)"
  sni activate || fail "Activate was refused"
  wait_for 10 main_visible || fail "activation did not show the main window"
  driver press Tollwick OK || fail "no OK button"
  driver gone Tollwick --timeout 10 || fail "OK did not hide the window"
fi

step "a call: the tool-tip counts it; the Status dialog shows it"
"$sim" dial Work --number 5550100 --connect-after 0 >/dev/null || fail "sim dial failed"
wait_for 10 bash -c "[ \"\$(/usr/bin/python3 '$e2e_dir/sni_host.py' tooltip | cut -f1)\" = 'Tollwick (BT): 1 connection' ]" ||
  fail "tool-tip with a call: $(sni tooltip)"
sni activate
driver wait Tollwick --timeout 10 || fail "activation did not open the main window"
driver press Tollwick Status || fail "no Status button"
driver wait Work --timeout 10 || fail "the Connection Status dialog did not open"
picture 02-status
driver press Work OK || fail "no OK in the Connection Status dialog"
driver gone Work --timeout 10 || fail "the Connection Status dialog stayed"
driver press Tollwick OK

step "Exit asks while a call is up; Exit is greyed while the question waits"
sni click 'Exit Tollwick' || fail "no Exit item"
driver wait 'Exit Tollwick' --timeout 10 || fail "no exit question"
wait_for 5 bash -c "/usr/bin/python3 '$e2e_dir/sni_host.py' menu | grep -q $'^Exit Tollwick\tdisabled'" ||
  fail "Exit not greyed under the box: $(sni menu)"
picture 03-exit-question
driver press 'Exit Tollwick' No || fail "no No button"
driver gone 'Exit Tollwick' --timeout 10 || fail "the question stayed"
kill -0 "$tollwick_pid" || fail "Tollwick ended although No was chosen"
wait_for 5 bash -c "/usr/bin/python3 '$e2e_dir/sni_host.py' menu | grep -q $'^Exit Tollwick\tenabled'" ||
  fail "Exit still greyed: $(sni menu)"

step "the call is logged when it ends; Exit with no call ends Tollwick"
"$sim" hangup Work >/dev/null
wait_for 15 has_records 1 || fail "the call was not logged"
sni click 'Exit Tollwick'
wait_for 10 bash -c "! kill -0 $tollwick_pid 2>/dev/null" || fail "Exit did not end Tollwick"
echo "PASS"
