#!/usr/bin/env bash
# Settings, autostart, splash and help on a virtual desktop: the splash leaves
# the keyboard where it was; ticking the start box and OK writes an autostart
# entry that, launched as the desktop launches it, starts Tollwick hidden in
# the tray; unticking removes it; Help opens the main window's page in the
# browser (a stand-in xdg-open records what it was asked to open).
# Usage: settings_e2e.sh TOLLWICK SCREENSHOT_DIR
set -uo pipefail

tollwick=$1 screens=$2
here=$(cd "$(dirname "$0")" && pwd)
press=("/usr/bin/python3" "$here/atspi_press.py")

if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
for tool in openbox trayer xdotool xwininfo xmessage import dbus-run-session gio desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "FAIL: python3-pyatspi is not installed"; exit 1; }

# Everything runs on a private session bus (the accessibility bus lives on it).
if [ -z "${TOLLWICK_E2E_BUS:-}" ]; then
  export TOLLWICK_E2E_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d /tmp/tollwick-settings-e2e-XXXXXX)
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
shot() { [ -n "${DISPLAY:-}" ] && import -window root "$screens/settings-$1.png" 2>/dev/null; }
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

mkdir -p "$screens" "$work/home" "$work/config" "$work/data" "$work/runtime" "$work/sim" "$work/bin"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
export TOLLWICK_REMOTE_ACCESS=simulator TOLLWICK_SIM_DIR=$work/sim
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP DESKTOP_SESSION
# The browser: a stand-in that records what it is asked to open.
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SH
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH BROWSER=$work/bin/xdg-open
entry=$XDG_CONFIG_HOME/autostart/Tollwick.desktop

step "virtual desktop"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
# The accessibility bus is started by the session bus: with our folders, so
# that runs side by side never share its socket.
dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CACHE_HOME DISPLAY 2>/dev/null
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  >"$work/trayer.log" 2>&1 &
pids+=($!)
wait_for 20 xdotool search --name '^panel$' >/dev/null || fail "trayer did not start"

main_visible() { xdotool search --onlyvisible --name '^Tollwick$' >/dev/null 2>&1; }
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
tray_icons() { xwininfo -children -id "$(xdotool search --name '^panel$' | head -n1)" | grep -c '^ *0x'; }
open_from_tray() {
  eval "$(xdotool search --name '^panel$' getwindowgeometry --shell | head -n 5)"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 100 1
  wait_for 10 main_visible || fail "double click on the tray icon did not open the main window"
}
stop() {
  kill -TERM "$1" 2>/dev/null
  wait_for 10 bash -c "! kill -0 $1 2>/dev/null" || fail "Tollwick did not end on SIGTERM"
}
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
splash_up() { # pid: a window of the splash's size is shown
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | while read -r w; do
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')" = "384x317" ] && echo "$w"
  done | grep -q .
}
splash_gone() { ! splash_up "$1"; }
wait_for 15 splash_up "$first" || fail "no splash window"
shown_at=$SECONDS
shot 01-splash
[ "$(xdotool getactivewindow)" = "$holder" ] || fail "the splash took the keyboard"
wait_for 10 splash_gone "$first" || fail "the splash did not close by itself"
[ $((SECONDS - shown_at)) -ge 3 ] || fail "the splash closed after $((SECONDS - shown_at)) s"
main_visible && fail "the main window is visible after the splash"
stop "$first"

step "ticking the start box and OK writes a valid autostart entry"
"$tollwick" /Embedding >"$work/tollwick2.log" 2>&1 &
second=$!
pids+=($second)
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
open_from_tray
"${press[@]}" Tollwick Settings || fail "cannot press Settings"
wait_for 10 visible '^Tollwick Settings$' || fail "no Settings dialog"
"${press[@]}" "Tollwick Settings" "Automatically run Tollwick at desktop login" --unchecked ||
  fail "the start box is ticked at first"
"${press[@]}" "Tollwick Settings" "Automatically run Tollwick at desktop login" ||
  fail "cannot tick the start box"
wait_for 5 "${press[@]}" "Tollwick Settings" "Automatically run Tollwick at desktop login" --checked ||
  fail "the start box did not tick"
shot 02-settings
"${press[@]}" "Tollwick Settings" OK || fail "cannot press OK"
wait_for 10 test -f "$entry" || fail "no autostart entry after OK"
desktop-file-validate "$entry" || fail "the autostart entry is not valid"
grep -qx "Exec=\"$tollwick\" /Embedding" "$entry" || fail "unexpected Exec line: $(grep ^Exec "$entry")"

step "Help in the main window opens its page"
"${press[@]}" Tollwick Help || fail "cannot press Help"
wait_for 10 test -s "$work/opened" || fail "Help opened nothing"
grep -q 'main-window.html$' "$work/opened" || fail "Help opened $(cat "$work/opened")"
stop "$second"

step "the entry, launched as the desktop launches it, starts Tollwick hidden in the tray"
before=$(tray_icons)
gio launch "$entry" >"$work/tollwick3.log" 2>&1 || fail "gio launch failed"
wait_for 15 pid_of_tollwick >/dev/null || fail "the entry started no Tollwick"
third=$(pid_of_tollwick)
pids+=($third)
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
wait_for 15 bash -c "[ \$(xwininfo -children -id $(xdotool search --name '^panel$' | head -n1) | grep -c '^ *0x') -gt $before ]" ||
  fail "no tray icon"
sleep 1
main_visible && fail "the main window is visible after an autostart"
splash_up "$third" && fail "a splash was shown although started with /Embedding"
shot 03-autostarted

step "unticking the start box and OK removes the entry"
open_from_tray
"${press[@]}" Tollwick Settings || fail "cannot press Settings"
wait_for 10 visible '^Tollwick Settings$' || fail "no Settings dialog"
"${press[@]}" "Tollwick Settings" "Automatically run Tollwick at desktop login" --checked ||
  fail "the start box is not ticked on the second visit"
"${press[@]}" "Tollwick Settings" "Automatically run Tollwick at desktop login" ||
  fail "cannot untick the start box"
wait_for 5 "${press[@]}" "Tollwick Settings" "Automatically run Tollwick at desktop login" --unchecked ||
  fail "the start box did not untick"
"${press[@]}" "Tollwick Settings" OK || fail "cannot press OK"
wait_for 10 bash -c "! test -e '$entry'" || fail "the autostart entry is still there"
visible '^Tollwick$' || fail "the main window went away"
stop "$third"

echo "PASS"
