# Sourced by the end-to-end scripts: a private virtual desktop for one
# scenario. start_desktop gives Xvfb, openbox and the accessibility bus on the
# private session bus the script runs under (see run_on_private_bus); the
# caller then starts trayer (start_trayer) when the scenario wants a tray.
# Tollwick started with start_tollwick exposes its accessibility tree, which
# atspi_driver.py reads.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
driver() { /usr/bin/python3 "$e2e_dir/atspi_driver.py" "$@"; }

# Re-runs the calling script on a session bus of its own, once.
run_on_private_bus() {
  if [ -z "${TOLLWICK_E2E_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed"; exit 1; }
    TOLLWICK_E2E_BUS=1 dbus-run-session -- bash "$0" "$@"
    exit $?
  fi
}

work=
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
  [ -n "$work" ] && rm -rf "$work"
}

# Fails unless every TOOL is on PATH.
require_tools() { # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
  done
}
require_pyatspi() {
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "FAIL: python3-pyatspi is not installed (scripts/setup installs it)"; exit 1; }
}

# The scenario's own folder in $work, removed at exit after every process in
# $pids has been ended; made once. The caller's display is not the scenario's.
make_work() {
  [ -n "$work" ] && return 0
  unset DISPLAY WAYLAND_DISPLAY
  work=$(mktemp -d /tmp/tollwick-e2e-XXXXXX)
  trap cleanup EXIT
  trap 'exit 1' TERM INT HUP
}

# HOME, the XDG folders and the simulator's folder inside $work, no display
# yet; the store's path in $store.
private_home() {
  make_work
  mkdir -p "$screens" "$work/home" "$work/config/Brackwater" "$work/data" "$work/runtime" "$work/sim"
  chmod 700 "$work/runtime"
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
  export TOLLWICK_REMOTE_ACCESS=simulator TOLLWICK_SIM_DIR=$work/sim
  unset QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP DESKTOP_SESSION
  store=$XDG_CONFIG_HOME/Brackwater/Tollwick.reg
}

# at-spi2-core's bus launcher on the session bus, once it answers.
start_a11y_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
  pids+=($!)
  wait_for 20 a11y_ready || fail "the accessibility bus did not start"
}

step() { echo "== $*"; }
shot() { [ -n "${DISPLAY:-}" ] && import -window root "$screens/$1.png" 2>/dev/null; }
# The logs in $work that fail shows.
failure_logs=${failure_logs:-'tollwick*.log'}
fail() {
  echo "FAIL: $*"
  shot "failure-${scenario:-e2e}"
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && driver windows 2>/dev/null | sed 's/^/window: /'
  echo "--- output ($failure_logs)"
  [ -n "$work" ] && (cd "$work" && cat $failure_logs) 2>/dev/null
  exit 1
}

# Waits up to $1 seconds for the command to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

# The window manager has taken the screen: it answers activation requests.
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
# The accessibility bus's address, from its launcher (started on demand when
# the session bus may activate it).
a11y_address() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1
}
# The launcher started here has taken its name and answers; asked no sooner,
# so that asking activates no second launcher.
a11y_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' &&
    a11y_address
}
# Tollwick's icon is docked in trayer's panel.
tray_docked() {
  local panel
  panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" 2>/dev/null | grep -q '("tollwick" "Tollwick")'
}

start_desktop() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit 77
  fi
  require_tools openbox trayer xdotool xwininfo xprop import /usr/libexec/at-spi-bus-launcher
  require_pyatspi
  private_home

  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$work/display")
  # On a loaded machine openbox now and then fails to take the screen: tried
  # three times.
  local attempt wm
  for attempt in 1 2 3; do
    openbox >>"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=($wm)
    wait_for 15 wm_ready && break
    kill "$wm" 2>/dev/null
    [ "$attempt" = 3 ] && fail "openbox did not start: $(tail -n 5 "$work/openbox.log")"
  done
  start_a11y_bus
}

# trayer is started once the window manager runs; on a loaded machine it now
# and then fails to come up all the same: tried three times.
start_trayer() {
  local attempt
  wait_for 20 wm_ready || fail "no window manager for trayer"
  for attempt in 1 2 3; do
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      >>"$work/trayer.log" 2>&1 &
    pids+=($!)
    wait_for 15 xdotool search --name '^panel$' >/dev/null && return 0
    kill "${pids[-1]}" 2>/dev/null
    wait "${pids[-1]}" 2>/dev/null
  done
  echo "--- trayer output"; cat "$work/trayer.log"
  fail "trayer did not start"
}

# Starts Tollwick with ARGs in the background; its pid in $tollwick_pid. The
# first one's output goes to tollwick.log, the Nth's to tollwick-N.log.
tollwick_runs=0
start_tollwick() { # arg...
  local log=tollwick.log
  tollwick_runs=$((tollwick_runs + 1))
  [ $tollwick_runs -gt 1 ] && log=tollwick-$tollwick_runs.log
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tollwick" "$@" >"$work/$log" 2>&1 &
  tollwick_pid=$!
  pids+=($tollwick_pid)
  sleep 2
  kill -0 "$tollwick_pid" 2>/dev/null || fail "Tollwick ended at start"
  wait_for 30 driver running || fail "Tollwick is not in the accessibility tree"
}

# Ends Tollwick (PID, else $tollwick_pid) with SIGTERM.
stop_tollwick() { # [pid]
  local pid=${1:-$tollwick_pid}
  kill -TERM "$pid" 2>/dev/null
  wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "Tollwick did not end on SIGTERM"
}

# A window of that title (a regular expression) is on screen.
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
main_visible() { visible '^Tollwick$'; }
# Keys into the window of that title once it is active.
keys_into() { # title, xdotool arguments...
  local title=$1; shift
  local id
  id=$(xdotool search --onlyvisible --name "$title" | head -n1)
  [ -n "$id" ] || return 1
  xdotool windowactivate --sync "$id" 2>/dev/null
  xdotool "$@"
}

# trayer's panel as X, Y, WIDTH and HEIGHT assignments; none when a window
# went away while xdotool searched.
panel_geometry() {
  local geometry
  geometry=$(xdotool search --name '^panel$' getwindowgeometry --shell 2>/dev/null | head -n 5)
  [[ $geometry == *HEIGHT=* ]] && echo "$geometry"
}

# Double-clicks Tollwick's icon once it is docked.
double_click_tray() {
  local geometry
  wait_for 20 tray_docked || fail "no Tollwick icon in the tray"
  geometry=$(wait_for 10 panel_geometry) || fail "trayer's panel is gone"
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 100 1
}

# Opens the main window with a double click on the tray icon; double-clicked
# again while the window has not shown (a synthetic double click now and then
# loses a press on a loaded machine), three times at most.
open_from_tray() {
  local tries=1
  double_click_tray
  until wait_for 8 main_visible; do
    [ "$tries" -ge 3 ] && fail "double click on the tray icon did not open the main window"
    tries=$((tries + 1))
    echo "the main window did not show: the tray icon is double-clicked again"
    double_click_tray
  done
}

# Opens the tray icon's menu with a right click; true once the menu is shown
# (a new window of process PID).
open_tray_menu() { # pid
  local before geometry
  before=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)
  wait_for 20 tray_docked || return 1
  geometry=$(wait_for 10 panel_geometry) || return 1
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --pid $1 2>/dev/null | wc -l) -gt $before ]"
}

connected() { [ "$("$sim" list | grep -c $'\tconnected')" -ge "$1" ]; }
now() { date +%s.%N; }
logged() { "$cli" log dump 2>/dev/null | grep -c '"entry"'; }
# Start, end (seconds since the epoch) and length of ENTRY's logged call.
call_times() {
  "$cli" log dump 2>/dev/null | /usr/bin/python3 -c '
import datetime, json, sys
for line in sys.stdin:
    r = json.loads(line)
    if r["entry"] == sys.argv[1]:
        s = datetime.datetime.fromisoformat(r["start"]).timestamp()
        e = datetime.datetime.fromisoformat(r["end"]).timestamp()
        print(f"{s:.0f} {e:.0f} {e - s:.0f}")
' "$1"
}
# Whether |A - B| <= TOLERANCE.
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
has_records() { [ "$(logged)" -ge "$1" ]; }
grid() { /usr/bin/python3 "$e2e_dir/atspi_grid.py" "$@"; }
# The number of calls the Connection Summary lists.
rows() { grid rows 'Connection Summary' Calls; }
# A window of the splash's size (384 x 317) is shown by the process
# (default: the Tollwick started last).
splash_up() { # [pid]
  xdotool search --onlyvisible --pid "${1:-$tollwick_pid}" 2>/dev/null | while read -r w; do
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')" = "384x317" ] && echo "$w"
  done | grep -q .
}
splash_gone() { ! splash_up "$@"; }

# The browser: a stand-in xdg-open, first on PATH, that records in
# $work/opened what it is asked to open.
stand_in_browser() {
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  export PATH=$work/bin:$PATH BROWSER=$work/bin/xdg-open
}

# Writes a store that registers the phone entries given as ENTRY=CALL_TYPE.
store_entries() { # entry=call type...
  local pair
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Phone Entries]\n'
    for pair in "$@"; do printf '"%s"="%s"\n' "${pair%%=*}" "${pair#*=}"; done
  } >"$store"
}
# Adds to the store a cost limit of 0.00 for CALL_TYPE on phone line 1: its
# calls are warned about as soon as they are timed.
zero_cost_limit() { # call type
  printf '\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine1\\Costings\\%s]\n' "$1"
  printf '"LimitType"=dword:00000002\n"CostLimit"="0.000000"\n"CostRateLimitFlags"=dword:0000000f\n'
} >>"$store"
# Adds to the store one RATE a minute at every time and a MINIMUM cost of a
# call for CALL_TYPE on phone line 1; given a LIMIT, a cost limit on every rate.
flat_rate() { # call type, rate, minimum [limit]
  printf '\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine1\\Costings\\%s]\n' "$1"
  printf '"%s Rate"="%s"\n' Peak "$2" "Off Peak" "$2" Weekend "$2" Other "$2"
  printf '"MinCallCost"="%s"\n' "$3"
  if [ -n "${4:-}" ]; then
    printf '"LimitType"=dword:00000002\n"CostLimit"="%s"\n"CostRateLimitFlags"=dword:0000000f\n' "$4"
  fi
} >>"$store"

# Clicks the main window at (X, Y) of its 373 x 181 design.
click_main() { # x y
  local main info wx wy ww wh
  main=$(xdotool search --onlyvisible --name '^Tollwick$' | head -n1)
  [ -n "$main" ] || fail "the main window is not shown"
  info=$(xwininfo -id "$main")
  wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  ww=$(sed -n 's/.*Width: *//p' <<<"$info")
  wh=$(sed -n 's/.*Height: *//p' <<<"$info")
  xdotool mousemove $((wx + ww * $1 / 373)) $((wy + wh * $2 / 181)) click 1
}
