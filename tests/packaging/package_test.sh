#!/usr/bin/env bash
# The Debian package: built by CPack from the build folder, installed with
# dpkg into a clean temporary root, its programs run from there; on a virtual
# desktop the installed tollwick, started by the installed entry's Exec,
# shows its tray icon, names its window as the entry says and opens its
# installed help; then the package is removed without leaving a file.
# Usage: package_test.sh BUILD_DIR SCREENSHOT_DIR
set -uo pipefail
build=$1 screens=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done

if [ -z "${TOLLWICK_E2E_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  export TOLLWICK_E2E_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d /tmp/tollwick-package-XXXXXX)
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
  [ -n "${DISPLAY:-}" ] && import -window root "$screens/package-failure.png" 2>/dev/null
  cat "$work"/*.log 2>/dev/null | tail -40
  exit 1
}
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

echo "== package"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack"
deb=$(ls "$work"/out/tollwick_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb made"
version=$(sed -n 's/^project(Tollwick VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

echo "== installed into a clean root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has no libraries of its own: its dependencies are the host's.
dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i"
[ "$(dpkg --root="$root" -s tollwick | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "the package is not installed"
"$root/usr/bin/tollwick-cli" --help >"$work/cli-help.txt" 2>&1 || fail "tollwick-cli --help failed"
grep -q '^usage: tollwick-cli' "$work/cli-help.txt" || fail "unexpected tollwick-cli --help output"
"$root/usr/bin/tollwick-sim" help >/dev/null 2>&1 || fail "tollwick-sim help failed"

if command -v Xvfb >/dev/null && command -v trayer >/dev/null; then
  echo "== the installed entry starts tollwick in the tray"
  mkdir -p "$work/home" "$work/config" "$work/data" "$work/runtime" "$work/bin" "$work/sim"
  chmod 700 "$work/runtime"
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
  export TOLLWICK_REMOTE_ACCESS=simulator TOLLWICK_SIM_DIR=$work/sim
  export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP DESKTOP_SESSION
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  export PATH=$work/bin:$root/usr/bin:$PATH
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
  panel=$(xdotool search --name '^panel$' | head -n1)
  icons() { xwininfo -children -id "$panel" | grep -c '^ *0x'; }
  before=$(icons)

  # The entry's Exec line, run as a launcher runs it: by PATH.
  entry=$root/usr/share/applications/org.brackwater.Tollwick.desktop
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ "$exec_line" = tollwick ] || fail "unexpected Exec line: $exec_line"
  $exec_line >"$work/tollwick.log" 2>&1 &
  pid=$!
  pids+=($pid)
  more_icons() { [ "$(icons)" -gt "$before" ]; }
  wait_for 20 more_icons || fail "no tray icon"
  [ "$(readlink "/proc/$pid/exe")" = "$root/usr/bin/tollwick" ] || fail "not the installed tollwick ran"
  wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window"
  classes=$(for w in $(xdotool search --pid "$pid"); do xprop -id "$w" WM_CLASS; done | grep '"')
  grep -q '"tollwick", "Tollwick"' <<<"$classes" ||
    fail "no window of class Tollwick (the entry's StartupWMClass): $classes"
  import -window root "$screens/package-tray.png" 2>/dev/null

  if /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "== the installed tollwick opens its installed help"
    eval "$(xdotool getwindowgeometry --shell "$panel" | head -n 5)"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 100 1
    wait_for 10 xdotool search --onlyvisible --name '^Tollwick$' >/dev/null ||
      fail "the tray icon did not open the window"
    /usr/bin/python3 "$here/../e2e/atspi_driver.py" press Tollwick Help || fail "cannot press Help"
    wait_for 10 test -s "$work/opened" || fail "Help opened nothing"
    grep -qx "file://$root/usr/share/tollwick/help/main-window.html" "$work/opened" ||
      fail "Help opened $(cat "$work/opened"), not the installed page"
  fi
  kill -TERM "$pid"
  wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "tollwick did not end on SIGTERM"
else
  echo "SKIP: the desktop part (Xvfb or trayer is not installed)"
fi

echo "== removed"
dpkg --root="$root" --log=/dev/null -r tollwick >"$work/remove.log" 2>&1 || fail "dpkg -r"
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after removal: $left"
echo "PASS"
