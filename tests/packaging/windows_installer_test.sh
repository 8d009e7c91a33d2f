#!/usr/bin/env bash
# The Windows installer under Wine, as a user without administrator rights
# runs it: a silent install (/S) puts the programs under the user's
# %LOCALAPPDATA%\Programs\Tollwick with a Start-menu entry and an entry in the
# installed programs; the silent uninstall leaves none of them. A Wine prefix
# of its own, removed at the end.
# Usage: windows_installer_test.sh INSTALLER.exe
set -uo pipefail
installer=$(readlink -f "$1")

for tool in wine wineserver winepath; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done
work=$(mktemp -d /tmp/tollwick-installer-XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() { wineserver -k 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
step() { echo "== $*"; }
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tollwick'
listed() { wine reg query "$uninstall_key" /v DisplayVersion >/dev/null 2>&1; }

wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w
[ -d "$WINEPREFIX/drive_c/users" ] || fail "wineboot could not make a Wine prefix: $(tail -n 5 "$work/wineboot.log")"
programs=$(unix "$(winvar LOCALAPPDATA)\\Programs\\Tollwick")
menu=$(unix "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
[ -n "$programs" ] && [ -n "$menu" ] || fail "no LOCALAPPDATA or APPDATA in the Wine prefix"

step "silent install"
wine "$installer" /S >/dev/null 2>&1
wineserver -w
for f in tollwick.exe tollwick-cli.exe tollwick-sim.exe Uninstall.exe platforms/qwindows.dll \
  help/index.html; do
  [ -f "$programs/$f" ] || fail "not installed: $programs/$f"
done
[ -f "$menu/Tollwick.lnk" ] || fail "no Start-menu entry in $menu: $(ls "$menu")"
listed || fail "not in the installed programs ($uninstall_key)"
echo "installed in $programs ($(find "$programs" -type f | wc -l) files), Start-menu entry Tollwick.lnk"

step "the installed program runs"
out=$(wine "$programs/tollwick-cli.exe" --version 2>/dev/null | tr -d '\r')
[ -n "$out" ] || fail "the installed tollwick-cli.exe printed nothing for --version"
echo "tollwick-cli.exe --version: $out"

step "silent uninstall"
wine "$programs/Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
[ ! -e "$programs" ] || fail "left after uninstalling: $(cd "$programs" && find . | head)"
[ ! -e "$menu/Tollwick.lnk" ] || fail "the Start-menu entry is left after uninstalling"
listed && fail "still in the installed programs after uninstalling"
echo "PASS"
