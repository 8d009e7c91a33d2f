#!/usr/bin/env bash
# The Windows Tollwick as a user meets it, under Wine: the packaged folder
# (scripts/package-windows --stage-only) on a virtual desktop of its own (Xvfb,
# openbox, trayer: a tray session that ended on a display leaves later Wine
# tray icons blank there, so each run has a new one) with a new Wine prefix.
# The tray icon shows; a double click opens the main window; a call made
# through the remote-access service (our stand-in rasapi32.dll, copied beside
# the programs for this run, answering from a state file) shows in Connection
# Status, is logged priced when the service drops it and is listed in the
# report (its export is what tollwick-cli's report prints) and printed
# through Wine's PostScript driver to a private cupsd; Help opens the
# installed pages; Exit from the tray menu ends Tollwick with the call
# log and the store holding the call. Wine has no accessibility bridge: driven
# by window names (xdotool, xwininfo), positions and keys.
# Usage: wine_desktop_e2e.sh STAGE_DIR SCREENSHOT_DIR [RASAPI32_DLL]
# RASAPI32_DLL: the stand-in, by default the one of the Windows build
# (build/windows/). STAGE_DIR is left as it is: the run has a copy.
# Exits 75 when Wine's tray on this display is broken (a blank icon): worth a
# run on a new desktop.
set -uo pipefail
packaged=$(readlink -f "$1") screens=$(readlink -m "$2") # the run works in a folder of its own
fake_ras=$(readlink -f "${3:-$(dirname "$0")/../../../build/windows/tests/windows/rasapi32.dll}")
scenario=wine-desktop
source "$(dirname "$0")/../e2e_desktop.sh"
failure_logs='tollwick*.log wine*.log'

run_on_private_bus "$@"
# Wine's server goes before the work folder does.
eval "desktop_cleanup() $(declare -f cleanup | tail -n +2)"
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  desktop_cleanup
}
require_tools wine wineserver winepath wineboot
private_home

# Printing would go through Wine's PostScript driver to a private cupsd with a
# cups-pdf queue, where one can run (as root, with cups-pdf); Wine lists the
# queues of the cupsd it finds at CUPS_SERVER when the prefix is made.
source "$(dirname "$0")/../e2e_cupsd.sh"
print_skip=
for tool in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf "$cups_pdf_ppd" lpadmin lpstat \
  pdftotext; do
  [ -e "$tool" ] || command -v "$tool" >/dev/null || print_skip="$tool is not installed"
done
[ "$(id -u)" = 0 ] || print_skip="the cups-pdf backend needs the scheduler run as root"
if [ -z "$print_skip" ]; then
  start_cupsd
  add_pdf_queue WinePDF
fi

# The prefix is made and asked before there is a display: a Wine session that
# ends on the desktop (its tray with it) would leave Tollwick's icon blank there.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A user locale with a currency symbol and a date order of its own (Wine's
# English_United Kingdom.1252), which the programs' texts must follow.
export LC_ALL=en_GB.UTF-8
# The stand-in remote-access service beside the programs (the first place
# Windows looks), in a copy of the packaged folder; Wine takes it for its own
# stub once the prefix is made.
[ -f "$fake_ras" ] || fail "no stand-in rasapi32.dll at '$fake_ras' (the Windows build makes it)"
stage=$work/Tollwick
cp -r "$packaged" "$stage" || fail "could not copy the packaged folder"
[ ! -e "$stage/rasapi32.dll" ] || fail "the packaged folder ships a rasapi32.dll"
cp "$fake_ras" "$stage/" || fail "could not put the stand-in rasapi32.dll beside the programs"
step "a new Wine prefix"
wineboot -i >"$work/wine-boot.log" 2>&1
wineserver -w
# Debian's Wine 8.0 does not load its own fonts from /usr/share/wine/fonts, so
# the prefix has no Tahoma, the face of Windows' dialog font: Qt's dialog font
# then falls back to the first family listed, an OpenType font with CFF
# outlines (URW's C059), and Wine's PostScript driver crashes sending such a
# font to the printer (a null 'loca' table read in its Type 42 download).
# The prefix gets Wine's fonts in its Fonts folder, as Windows has them.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null ||
  fail "Wine's own fonts (fonts-wine) are not installed"
win() { winepath -w "$1" 2>/dev/null; }
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
appdata=$(winepath -u "$(winvar APPDATA)" 2>/dev/null)
[ -d "$appdata" ] || fail "no APPDATA folder in the Wine prefix"
wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1 ||
  fail "could not associate .html pages with the browser"
# The service's state, as the stand-in reads it at every call: the phone
# entry now, a connection later.
ras_state=$work/ras-state.txt
ras_entry=$'entry\tWork\t\t5550199\t0\n'
ras_set() { printf '%s' "$1" >"$ras_state.new" && mv -f "$ras_state.new" "$ras_state"; }
ras_set "$ras_entry"
ras_state_windows=$(win "$ras_state")
wineserver -w
start_desktop
start_trayer
# The Windows programs keep their files where Windows users have them (the
# prefix's APPDATA and LOCALAPPDATA), not in the XDG folders the Linux desktop
# above was given, and take the call from the remote-access service, their
# default, not from the simulator the desktop's set-up chose.
unset XDG_CONFIG_HOME XDG_DATA_HOME TOLLWICK_REMOTE_ACCESS TOLLWICK_SIM_DIR
export TOLLWICK_FAKE_RAS_STATE=$ras_state_windows WINEDLLOVERRIDES="$WINEDLLOVERRIDES;rasapi32=n"
store=$appdata/Brackwater/Tollwick.reg
mkdir -p "$(dirname "$store")"

tollwick=$stage/tollwick.exe
cli() { wine "$stage/tollwick-cli.exe" "$@" 2>>"$work/wine-cli.log" | tr -d '\r'; }
# Tollwick times a call of ENTRY: tollwick-cli status lists it.
timed() { cli status --json | grep -q "\"entry\":\"$1\""; }
logged() { cli log dump | grep -c '"entry"'; }
has_records() { [ "$(logged)" -ge "$1" ]; }
record_of() { cli log dump | grep "\"entry\":\"$1\""; }
cost_of() { record_of "$1" | sed -n 's/.*"cost":\([-0-9.e]*\).*/\1/p'; }
alive() { kill -0 "$1" 2>/dev/null; }

# Wine docks its tray icons in trayer's panel as windows of explorer.exe.
wine_tray_icon() {
  local panel
  panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) .*("explorer.exe" "explorer.exe").*/\1/p' | head -n1
}
wine_tray_docked() { [ -n "$(wine_tray_icon)" ]; }
# The docked icon shows a picture, not one flat colour.
tray_icon_painted() {
  local icon colours
  icon=$(wine_tray_icon)
  [ -n "$icon" ] || return 1
  colours=$(import -window "$icon" png:- 2>/dev/null | convert - -format %k info: 2>/dev/null)
  [ "${colours:-0}" -gt 1 ]
}
tray_click() { # xdotool click arguments
  local geometry
  wait_for 30 wine_tray_docked || fail "no Tollwick icon in the tray"
  geometry=$(wait_for 10 panel_geometry) || fail "trayer's panel is gone"
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$@"
}
gone() { ! visible "$1"; }

# Work is a Local Call whose cost limit (100.00) is far off, so that the
# running total is kept.
store_entries "Work=Local Call"
{
  printf '\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine1\\Costings\\Local Call]\n'
  printf '"LimitType"=dword:00000002\n"CostLimit"="100.000000"\n"CostRateLimitFlags"=dword:0000000f\n'
} >>"$store"
# The browser: Wine opens web pages with winebrowser, which hands them to
# xdg-open, here the stand-in that records what it is asked to open. A prefix
# made without Wine's HTML engine has no .html association: it got the one
# Windows has above.
stand_in_browser

# Tollwick keeps its settings in the user's registry on Windows: the store
# written above goes in as a user carrying it from Linux would take it.
cli store import "$(win "$store")" >/dev/null || fail "tollwick-cli store import"
rm -f "$store" # nothing left to offer at the first start

step "start: hidden in the tray"
cd "$work" || fail "no work folder"
# Wine tells in the log which rasapi32.dll it loaded.
WINEDEBUG=-all,+loaddll wine "$tollwick" /Embedding >"$work/tollwick.log" 2>&1 &
tollwick_pid=$!
pids+=($tollwick_pid)
# A hidden window has no X window under Wine: the icon tells that it runs.
wait_for 30 wine_tray_docked || fail "no tray icon"
alive $tollwick_pid || fail "Tollwick ended at start"
# On a loaded machine Wine now and then docks an icon it never paints and that
# takes no clicks, for every program on that display: status 75 asks the
# caller for a run on a new desktop.
if ! wait_for 15 tray_icon_painted; then
  shot wine-01-blank-tray
  echo "BLANK: Wine docked a blank tray icon on this display"
  exit 75
fi
sleep 1
visible '^Tollwick$' && fail "the main window is visible at start"
shot wine-01-tray

step "double click on the tray icon opens the main window"
tries=1
tray_click --repeat 2 --delay 100 1
until wait_for 8 visible '^Tollwick$'; do
  [ "$tries" -ge 3 ] && fail "double click on the tray icon did not open the main window"
  tries=$((tries + 1))
  echo "the main window did not show: the tray icon is double-clicked again"
  tray_click --repeat 2 --delay 100 1
done
sleep 1
shot wine-02-main-window

step "a call through the remote-access service shows in Connection Status"
wait_for 10 grep -qi 'rasapi32\.dll.*: native' "$work/tollwick.log" ||
  fail "Tollwick did not load the stand-in rasapi32.dll: $(grep -i rasapi32 "$work/tollwick.log")"
connection=$'connection\t256\t%d\tWork\tmodem\tStandard Modem\n'
# RASCS_OpenPort, then RASCS_Connected.
ras_set "$ras_entry$(printf "$connection" 0)"
sleep 1
ras_set "$ras_entry$(printf "$connection" 8192)"
wait_for 20 timed Work || fail "Tollwick did not take up the call: $(cli status)"
sleep 3 # two heartbeats: the call is being timed
click_main 330 77 # Status
wait_for 15 visible '^Work$' || fail "Status did not open the Connection Status dialog"
sleep 1.5
shot wine-03-connection-status
keys_into '^Work$' key Return
wait_for 10 gone '^Work$' || fail "the Connection Status dialog did not close"

step "the service drops the call; it is logged priced"
ras_set "$ras_entry"
wait_for 20 has_records 1 || fail "the call was not logged"
record_of Work | grep -q '"call_type":"Local Call"' || fail "Work: $(record_of Work)"
awk "BEGIN { exit !($(cost_of Work) > 0) }" || fail "Work was not priced: $(record_of Work)"
echo "logged: $(record_of Work)"

step "the report lists the call; its export is what tollwick-cli's report prints"
wait_for 10 visible '^Tollwick$' || fail "the main window is not shown"
click_main 305 118 # Reports
wait_for 15 visible '^Connection Summary$' || fail "Reports did not open the Connection Summary"
sleep 1.5
shot wine-04-report
exported=$work/exported.txt
keys_into '^Connection Summary$' key alt+f || fail "no report to open the File menu in"
sleep 0.5
xdotool key e # &Export Report
wait_for 15 visible '^Export Report As$' || fail "Export did not open the save dialog"
sleep 1
shot wine-05-export-dialog
# The file name field has the focus and a name in it: replaced by the path.
keys_into '^Export Report As$' key End shift+Home BackSpace
xdotool type --delay 20 "$(win "$exported")"
xdotool key Return
wait_for 15 visible '^Exported$' || fail "no message that the report was exported"
shot wine-06-exported
keys_into '^Exported$' key Return
wait_for 10 test -s "$exported" || fail "the export wrote nothing"
wine "$stage/tollwick-cli.exe" report --format tsv >"$work/cli.tsv" 2>>"$work/wine-cli.log" ||
  fail "tollwick-cli report failed"
tr -d '\r' <"$exported" >"$work/exported-lf.txt"
grep -q 'Work' "$work/exported-lf.txt" || fail "the exported report does not list the call"
echo "exported: $(cat "$work/exported-lf.txt")"
echo "tollwick-cli report: $(tr -d '\r' <"$work/cli.tsv")"
# Every field as the user's locale writes it, the date and the cost too.
grep -q '£' "$work/exported-lf.txt" || fail "the export has no cost in the user's currency"
cmp -s "$exported" "$work/cli.tsv" ||
  fail "the export and tollwick-cli report --format tsv differ: $(diff "$exported" "$work/cli.tsv" | cat -A | head)"

step "the report prints through Wine's print path"
if [ -z "$print_skip" ] && ! wine reg query 'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Devices' \
  /v WinePDF >/dev/null 2>&1; then
  print_skip="Wine lists no printer of the private cupsd"
fi
if [ -n "$print_skip" ]; then
  echo "SKIP: printing under Wine: $print_skip"
else
  keys_into '^Connection Summary$' key alt+f || fail "no report to open the File menu in"
  sleep 0.5
  xdotool key p # &Print
  wait_for 15 visible '^Print$' || fail "Print did not open the print dialog"
  sleep 1
  shot wine-07-print-dialog
  # WinePDF, the only printer, is chosen; Enter is the dialog's OK.
  keys_into '^Print$' key Return
  wait_for 15 gone '^Print$' || fail "the print dialog stayed open"
  wait_for 60 bash -c "[ -n \"\$(lpstat -W completed -o WinePDF 2>/dev/null)\" ]" ||
    fail "WinePDF completed no job: $(lpstat -W all -o 2>&1; cups_log)"
  alive $tollwick_pid || fail "Tollwick ended while printing"
  job=$(completed_jobs WinePDF | sort -n | tail -n1)
  # cups-pdf writes the job, named Tollwick, to its owner's ~/PDF.
  pdf_home=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
  printed=$(find "$pdf_home" -maxdepth 1 -name "*-job_$job.pdf" -newer "$cups_dir/cupsd.conf" \
    2>/dev/null | head -n1)
  [ -n "$printed" ] || fail "cups-pdf wrote no PDF of job $job: $(cups_log)"
  text=$(pdftotext -layout "$printed" - 2>/dev/null)
  rm -f "$printed"
  rmdir "$pdf_home" 2>/dev/null
  case $printed in */Tollwick-job_*) ;; *) fail "the job is not named Tollwick: $printed" ;; esac
  for wanted in "Connection Summary" "Tollwick" "Page 1 of 1" "Work" "5550199" "Local Call" \
    "1 call, total time"; do
    grep -qF -- "$wanted" <<<"$text" || fail "the printed report lacks '$wanted': $text"
  done
  echo "printed: job $job, $(wc -l <<<"$text") lines of text"
fi
# Enter would open the selected call's breakdown: Escape closes the report.
keys_into '^Connection Summary$' key Escape
wait_for 10 gone '^Connection Summary$' || fail "the report did not close"

step "Help opens the installed pages"
click_main 228 135 # Help
wait_for 20 test -s "$work/opened" || fail "Help opened nothing"
opened=$(head -n1 "$work/opened")
echo "opened: $opened"
page=${opened#file://}
page=$(printf '%b' "${page//%/\\x}")
case $page in
  "$stage"/help/*.html) [ -f "$page" ] || fail "Help opened a page that is not there: $opened" ;;
  *) fail "Help did not open an installed page: $opened" ;;
esac

step "Exit from the tray menu ends Tollwick"
click_main 136 165 # OK hides the window
wait_for 10 gone '^Tollwick$' || fail "OK did not hide the main window"
# The menu (Open Tollwick, Exit Tollwick) is a small window named Tollwick;
# its keys do not reach it under Wine: Exit is clicked, the lower item.
tray_menu_geometry() {
  local id geometry
  for id in $(xdotool search --onlyvisible --name '^Tollwick$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | head -n 5)
    eval "$geometry"
    [ "${HEIGHT:-999}" -lt 100 ] && { echo "$geometry"; return 0; }
  done
  return 1
}
for try in 1 2 3; do
  tray_click 3
  geometry=$(wait_for 10 tray_menu_geometry) || fail "the tray menu did not open"
  sleep 0.5
  shot wine-07-tray-menu
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 4)) click 1 # Exit Tollwick
  wait_for 10 bash -c "! kill -0 $tollwick_pid 2>/dev/null" && break
  [ "$try" = 3 ] && fail "Exit from the tray menu did not end Tollwick"
  echo "Tollwick still runs: the tray menu is opened again"
  xdotool key Escape
done
wait "$tollwick_pid"; status=$?
[ $status -eq 0 ] || fail "Tollwick ended with status $status"

step "the call log and the store hold the call"
[ "$(logged)" = 1 ] || fail "the log holds $(logged) calls, not 1"
exported=$work/exported.reg
cli store export "$(win "$exported")" --regedit4 >/dev/null || fail "tollwick-cli store export"
tr -d '\r' <"$exported" >"$exported.txt"
grep -q '^"Work"="Local Call"' "$exported.txt" || fail "the registry lost the phone entry: $(cat "$exported.txt")"
total=$(sed -n '/Costings\\Local Call\]/,/^\[/s/^"TotalCost"="\(.*\)"/\1/p' "$exported.txt")
awk "BEGIN { exit !(\"$total\" + 0 > 0) }" || fail "the running total was not kept: '$total'"
echo "TotalCost of Local Call: $total"
echo "PASS"
