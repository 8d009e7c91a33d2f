#!/usr/bin/env bash
# Other call types on a virtual desktop with the simulator backend, driven
# through the accessibility tree: the main window's Other Call Types button
# opens the dialog; a type is added, renamed and deleted through the input
# prompt; tollwick-cli prices a call of the new type's key by the default
# timetable.
# Usage: call_types_e2e.sh TOLLWICK TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail

tollwick=$1 cli=$2 screens=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_desktop.sh"
press=("/usr/bin/python3" "$here/atspi_press.py")

if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
for tool in openbox trayer xdotool import dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "FAIL: python3-pyatspi is not installed"; exit 1; }

# Everything runs on a private session bus (the accessibility bus lives on it).
if [ -z "${TOLLWICK_E2E_BUS:-}" ]; then
  export TOLLWICK_E2E_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d /tmp/tollwick-types-e2e-XXXXXX)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP

shot() { [ -n "${DISPLAY:-}" ] && import -window root "$screens/types-$1.png" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  shot failure
  echo "--- tollwick output"; cat "$work"/tollwick.log 2>/dev/null
  exit 1
}
step() { echo "== $*"; }
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Keys into the window of that title once it is active.
type_into() { # title, keys...
  local title=$1; shift
  local id
  id=$(xdotool search --onlyvisible --name "$title" | head -n1)
  [ -n "$id" ] || return 1
  xdotool windowactivate --sync "$id" 2>/dev/null
  xdotool "$@"
}

mkdir -p "$screens" "$work/home" "$work/config" "$work/data" "$work/runtime" "$work/sim"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
export TOLLWICK_REMOTE_ACCESS=simulator TOLLWICK_SIM_DIR=$work/sim
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP DESKTOP_SESSION
store=$XDG_CONFIG_HOME/Brackwater/Tollwick.reg

step "virtual desktop"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CACHE_HOME DISPLAY 2>/dev/null
wait_for 30 a11y_address || fail "the accessibility bus did not start"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
start_trayer

step "Other Call Types opens from the main window"
"$tollwick" /Embedding >"$work/tollwick.log" 2>&1 &
pids+=($!)
wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window created"
double_click_tray
wait_for 10 visible '^Tollwick$' || fail "double click on the tray icon did not open the main window"
"${press[@]}" Tollwick "Other Call Types" || fail "cannot press Other Call Types"
wait_for 10 visible '^Other Call Types$' || fail "no Other Call Types dialog"

step "a type is added"
"${press[@]}" "Other Call Types" Add || fail "cannot press Add"
wait_for 10 visible '^New call type$' || fail "no prompt for the new call type"
type_into '^New call type$' type --delay 50 "Broadband" || fail "cannot type the new name"
"${press[@]}" "New call type" OK || fail "cannot press OK in the prompt"
wait_for 10 grep -qx '"Other Call 1"="Broadband"' "$store" || fail "the new type is not stored"
grep -qx '"NumOtherCallTypes"=dword:00000001' "$store" || fail "the count is not stored"
shot 01-added

step "tollwick-cli prices a call of the new type by the default timetable"
priced=$("$cli" price --type "Other Call 1" --start "2026-12-14 10:00:00" --end "2026-12-14 10:10:00") ||
  fail "price failed: $priced"
echo "$priced"
grep -q '0\.30' <<<"$priced" || fail "ten peak minutes are not 0.30 by the default rates"

step "the type is renamed"
"${press[@]}" "Other Call Types" Rename || fail "cannot press Rename"
wait_for 10 visible '^Rename call type$' || fail "no prompt for the new name"
type_into '^Rename call type$' key Home shift+End || fail "cannot select the old name"
type_into '^Rename call type$' type --delay 50 "Fibre" || fail "cannot type the new name"
"${press[@]}" "Rename call type" OK || fail "cannot press OK in the prompt"
wait_for 10 grep -qx '"Other Call 1"="Fibre"' "$store" || fail "the new name is not stored"

step "the type is deleted"
"${press[@]}" "Other Call Types" Delete || fail "cannot press Delete"
wait_for 10 grep -qx '"Other Call 1"="SpareSlot"' "$store" || fail "the slot is not freed"
shot 02-deleted
"${press[@]}" "Other Call Types" OK || fail "cannot press OK"
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Other Call Types\$' >/dev/null" ||
  fail "the dialog did not close"
visible '^Tollwick$' || fail "the main window went away"

echo "PASS"
