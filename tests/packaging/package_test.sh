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
scenario=package failure_logs='*.log'
source "$here/../e2e/e2e_desktop.sh"
require_tools cpack dpkg dpkg-deb dpkg-shlibdeps file
command -v dbus-run-session >/dev/null && run_on_private_bus "$@"
make_work

step "package"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack"
deb=$(ls "$work"/out/tollwick_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb made"
version=$(sed -n 's/^project(Tollwick VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

step "installed into a clean root"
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
  step "the installed entry starts tollwick in the tray"
  start_desktop
  stand_in_browser
  export PATH=$root/usr/bin:$PATH
  start_trayer
  panel=$(xdotool search --name '^panel$' | head -n1)
  icons() { xwininfo -children -id "$panel" | grep -c '^ *0x'; }
  before=$(icons)

  # The entry's Exec line, run as a launcher runs it: by PATH.
  entry=$root/usr/share/applications/org.brackwater.Tollwick.desktop
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ "$exec_line" = tollwick ] || fail "unexpected Exec line: $exec_line"
  tollwick=$exec_line
  start_tollwick
  pid=$tollwick_pid
  more_icons() { [ "$(icons)" -gt "$before" ]; }
  wait_for 20 more_icons || fail "no tray icon"
  [ "$(readlink "/proc/$pid/exe")" = "$root/usr/bin/tollwick" ] || fail "not the installed tollwick ran"
  wait_for 15 xdotool search --name '^Tollwick$' >/dev/null || fail "no main window"
  classes=$(for w in $(xdotool search --pid "$pid"); do xprop -id "$w" WM_CLASS; done | grep '"')
  grep -q '"tollwick", "Tollwick"' <<<"$classes" ||
    fail "no window of class Tollwick (the entry's StartupWMClass): $classes"
  shot package-tray

  step "the installed tollwick opens its installed help"
  open_from_tray
  driver press Tollwick Help || fail "cannot press Help"
  wait_for 10 test -s "$work/opened" || fail "Help opened nothing"
  grep -qx "file://$root/usr/share/tollwick/help/main-window.html" "$work/opened" ||
    fail "Help opened $(cat "$work/opened"), not the installed page"
  stop_tollwick
else
  echo "SKIP: the desktop part (Xvfb or trayer is not installed)"
fi

step "removed"
dpkg --root="$root" --log=/dev/null -r tollwick >"$work/remove.log" 2>&1 || fail "dpkg -r"
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after removal: $left"
echo "PASS"
