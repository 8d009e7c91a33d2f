#!/usr/bin/env bash
# Settings, autostart, splash and help on a virtual desktop: the splash leaves
# the keyboard where it was; ticking the start box and OK writes an autostart
# entry that, launched as the desktop launches it, starts Tollwick hidden in
# the tray; unticking removes it; Help opens the main window's page in the
# browser (a stand-in xdg-open records what it was asked to open).
# Usage: settings_e2e.sh TOLLWICK SCREENSHOT_DIR
set -uo pipefail
scenario=settings tollwick=$1 screens=$2
source "$(dirname "$0")/e2e_desktop.sh"
require_tools xmessage gio desktop-file-validate xwininfo
run_on_private_bus "$@"
start_desktop
start_trayer

stand_in_browser
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
entry=$XDG_CONFIG_HOME/autostart/Tollwick.desktop
box="Automatically run Tollwick at desktop login"

panel=$(xdotool search --name '^panel$' | head -n1)
tray_icons() { xwininfo -children -id "$panel" | grep -c '^ *0x'; }
pid_of_tollwick() { pgrep -n -f "^$tollwick( |\$)"; }

step "the splash shows without taking the keyboard from another program"
xmessage -name holder -title holder "holds the keyboard" &
pids+=($!)
wait_for 10 visible '^holder$' || fail "no xmessage window"
holder=$(xdotool search --onlyvisible --name '^holder$' | head -n1)
xdotool windowactivate --sync "$holder"
"$tollwick" >"$work/tollwick1.log" 2>&1 &
first=$!
pids+=($first)
wait_for 15 splash_up "$first" || fail "no splash window"
shown_at=$SECONDS
shot settings-01-splash
[ "$(xdotool getactivewindow)" = "$holder" ] || fail "the splash took the keyboard"
wait_for 10 splash_gone "$first" || fail "the splash did not close by itself"
[ $((SECONDS - shown_at)) -ge 3 ] || fail "the splash closed after $((SECONDS - shown_at)) s"
main_visible && fail "the main window is visible after the splash"
stop_tollwick "$first"

step "ticking the start box and OK writes a valid autostart entry"
start_tollwick /Embedding
second=$tollwick_pid
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
open_from_tray
driver press Tollwick Settings || fail "cannot press Settings"
driver wait "Tollwick Settings" || fail "no Settings dialog"
driver checked "Tollwick Settings" "$box" && fail "the start box is ticked at first"
driver toggle "Tollwick Settings" "$box" || fail "cannot tick the start box"
wait_for 5 driver checked "Tollwick Settings" "$box" || fail "the start box did not tick"
shot settings-02-settings
driver press "Tollwick Settings" OK || fail "cannot press OK"
wait_for 10 test -f "$entry" || fail "no autostart entry after OK"
desktop-file-validate "$entry" || fail "the autostart entry is not valid"
grep -qx "Exec=\"$tollwick\" /Embedding" "$entry" || fail "unexpected Exec line: $(grep ^Exec "$entry")"

step "Help in the main window opens its page"
driver press Tollwick Help || fail "cannot press Help"
wait_for 10 test -s "$work/opened" || fail "Help opened nothing"
grep -q 'main-window.html$' "$work/opened" || fail "Help opened $(cat "$work/opened")"
stop_tollwick "$second"

step "the entry, launched as the desktop launches it, starts Tollwick hidden in the tray"
before=$(tray_icons)
gio launch "$entry" >"$work/tollwick3.log" 2>&1 || fail "gio launch failed"
wait_for 15 pid_of_tollwick >/dev/null || fail "the entry started no Tollwick"
third=$(pid_of_tollwick)
pids+=($third)
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
more_icons() { [ "$(tray_icons)" -gt "$before" ]; }
wait_for 15 more_icons || fail "no tray icon"
sleep 1
main_visible && fail "the main window is visible after an autostart"
splash_up "$third" && fail "a splash was shown although started with /Embedding"
shot settings-03-autostarted

step "unticking the start box and OK removes the entry"
open_from_tray
driver press Tollwick Settings || fail "cannot press Settings"
driver wait "Tollwick Settings" || fail "no Settings dialog"
driver checked "Tollwick Settings" "$box" || fail "the start box is not ticked on the second visit"
driver toggle "Tollwick Settings" "$box" || fail "cannot untick the start box"
wait_for 5 bash -c "! /usr/bin/python3 '$e2e_dir/atspi_driver.py' checked 'Tollwick Settings' '$box'" ||
  fail "the start box did not untick"
driver press "Tollwick Settings" OK || fail "cannot press OK"
wait_for 10 bash -c "! test -e '$entry'" || fail "the autostart entry is still there"
main_visible || fail "the main window went away"
stop_tollwick "$third"

echo "PASS"
