#!/usr/bin/env bash
# The frames openbox gives Tollwick's fixed-size windows, read from what it
# allows each window (_NET_WM_ALLOWED_ACTIONS): none can be resized or
# maximised, and only the main window can be minimised (to the tray). A
# minimise on a dialog would take the main window with it, as its owner.
# Usage: frames_e2e.sh TOLLWICK SCREENSHOT_DIR
set -uo pipefail
scenario=frames tollwick=$1 screens=$2
source "$(dirname "$0")/e2e_desktop.sh"
run_on_private_bus "$@"
start_desktop
start_trayer

# The actions openbox allows the visible window of that title.
allowed() { # title
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$id" ] && xprop -id "$id" _NET_WM_ALLOWED_ACTIONS
}
# Fails unless the window of that title may be minimised exactly when asked,
# and never resized or maximised.
expect_frame() { # title, minimise (yes/no)
  local actions
  actions=$(wait_for 10 allowed "$1") || fail "no window \"$1\""
  echo "$1: $actions"
  [[ $actions == *_NET_WM_ACTION_MOVE* ]] || fail "\"$1\" cannot be moved"
  [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "\"$1\" cannot be closed"
  [[ $actions != *_NET_WM_ACTION_RESIZE* ]] || fail "\"$1\" can be resized"
  [[ $actions != *_NET_WM_ACTION_MAXIMIZE* ]] || fail "\"$1\" can be maximised"
  if [ "$2" = yes ]; then
    [[ $actions == *_NET_WM_ACTION_MINIMIZE* ]] || fail "\"$1\" cannot be minimised"
  else
    [[ $actions != *_NET_WM_ACTION_MINIMIZE* ]] || fail "\"$1\" can be minimised"
  fi
}

step "The main window keeps its minimise"
start_tollwick /Embedding
open_from_tray
expect_frame Tollwick yes
shot frames-01-main

step "Call Details, About and Settings have no minimise"
driver press Tollwick Costings || fail "cannot press Costings"
details="BT Call Details"
driver wait "$details" || fail "no Call Details dialog"
expect_frame "$details" no
shot frames-02-call-details
driver press "$details" Cancel || fail "cannot press Cancel in Call Details"
driver gone "$details" || fail "Call Details did not close"
main_visible || fail "the main window went with Call Details"

# Opens a dialog from the main window, checks its frame and leaves it by Escape.
frame_without_minimise() { # button, title, screenshot
  driver press Tollwick "$1" || fail "cannot press $1"
  driver wait "$2" || fail "no $2 window"
  expect_frame "$2" no
  shot "$3"
  keys_into "^$2\$" key Escape || fail "cannot leave $2"
  driver gone "$2" || fail "$2 did not close"
}
frame_without_minimise About "About Tollwick" frames-03-about
frame_without_minimise Settings "Tollwick Settings" frames-04-settings

step "A message box has no minimise either"
driver press Tollwick Status || fail "cannot press Status"
driver wait "Show status dialogue" || fail "no message for Status without a connection"
expect_frame "Show status dialogue" no
shot frames-05-message
keys_into '^Show status dialogue$' key Return || fail "cannot answer the message"
driver gone "Show status dialogue" || fail "the message did not close"

step "Minimise still puts the main window into the tray"
main_id=$(xdotool search --onlyvisible --name '^Tollwick$' | head -n1)
xdotool windowminimize "$main_id"
# Hidden (withdrawn), not left iconic in a taskbar.
hidden() { ! visible '^Tollwick$' && ! xprop -id "$main_id" WM_STATE | grep -q Iconic; }
wait_for 10 hidden || fail "the main window is not in the tray: $(xprop -id "$main_id" WM_STATE)"
wait_for 10 tray_docked || fail "no Tollwick icon in the tray after minimise"
shot frames-06-minimised
stop_tollwick
echo "frames: PASS"
