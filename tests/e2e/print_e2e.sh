#!/usr/bin/env bash
# Printing the report as a user does, on a private cupsd with two PDF queues
# (OfficePDF the default, TollwickPDF chosen): the Connection Summary of a
# 60-call log is printed through Qt's print dialog to TollwickPDF, while a
# call that ends with the dialog open is logged to its true end; page setup
# chooses A5 landscape; after an exit and a second start the print dialog
# names TollwickPDF, page setup shows A5 landscape and the next job goes to
# TollwickPDF in that layout. Driven through the accessibility tree.
# Usage: print_e2e.sh TOLLWICK TOLLWICK_SIM TOLLWICK_CLI SCREENSHOT_DIR
set -uo pipefail
tollwick=$1 sim=$2 cli=$3 screens=$4
scenario=print
source "$(dirname "$0")/e2e_desktop.sh"
source "$(dirname "$0")/e2e_cupsd.sh"
run_on_private_bus "$@"
need_cups_pdf
start_desktop
start_cupsd
add_pdf_queue OfficePDF
add_pdf_queue TollwickPDF
lpadmin -d OfficePDF >/dev/null 2>&1 || fail "could not make OfficePDF the default"
start_trayer
choice() { /usr/bin/python3 "$e2e_dir/atspi_choice.py" "$@"; }

# The main window from the tray icon, then its report.
open_report() {
  double_click_tray
  driver wait Tollwick --timeout 10 || fail "double click did not open the main window"
  driver press Tollwick Reports || fail "no Reports button"
  driver wait 'Connection Summary' --timeout 10 || fail "the report did not open"
}
# Exit from the main window; Tollwick ends.
exit_tollwick() {
  driver press 'Connection Summary' OK || fail "no OK in the report"
  driver gone 'Connection Summary' --timeout 10 || fail "the report stayed open"
  driver press Tollwick Exit || fail "no Exit button"
  wait_for 20 bash -c "! kill -0 $tollwick_pid 2>/dev/null" || fail "Tollwick did not end on Exit"
  wait "$tollwick_pid" 2>/dev/null
}
# The queue's newest completed job once there are COUNT; its id in $job.
wait_job() { # queue count
  local ids
  wait_for 60 bash -c "[ \$(lpstat -W completed -o '$1' 2>/dev/null | wc -l) -ge $2 ]" ||
    fail "$1 has not completed $2 job(s): $(lpstat -W all -o 2>&1; cups_log)"
  ids=$(completed_jobs "$1" | sort -n)
  job=$(tail -n1 <<<"$ids")
}
# cups-pdf also writes each job to the job owner's ~/PDF; that copy goes.
remove_cups_pdf_copy() { # job
  local home
  home=$(getent passwd "$(id -un)" | cut -d: -f6)
  find "$home/PDF" -maxdepth 1 -name "*-job_$1.pdf" -newer "$cups_dir/cupsd.conf" -delete \
    2>/dev/null
  rmdir "$home/PDF" 2>/dev/null
}
# Width and height of the document's first page, in points.
page_size() { pdfinfo "$1" 2>/dev/null | awk '/^Page size:/ { print int($3), int($5) }'; }

{
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Phone Entries]\n'
  printf '"Work"="Local Call"\n'
} >"$store"
mkdir -p "$XDG_DATA_HOME/Tollwick"
/usr/bin/python3 "$e2e_dir/write_call_log.py" "$XDG_DATA_HOME/Tollwick/Tollwick.log" 60 ||
  fail "could not write the call log"
settings=$XDG_DATA_HOME/Tollwick/printer.prt

step "the report of 60 calls opens from the main window"
start_tollwick
open_report
wait_for 10 bash -c "[ \"\$(/usr/bin/python3 '$e2e_dir/atspi_grid.py' rows 'Connection Summary' Calls)\" = 60 ]" ||
  fail "the report shows $(rows) rows, not 60"

step "Print opens the print dialog on the default printer; TollwickPDF is chosen"
"$sim" dial Work --number 5550100 --connect-after 0 >/dev/null || fail "sim dial failed"
wait_for 15 connected 1 || fail "the simulated call did not connect"
driver press 'Connection Summary' Print || fail "no Print button"
driver wait Print --timeout 15 || fail "no print dialog"
[ "$(choice current Print TollwickPDF)" = OfficePDF ] ||
  fail "the print dialog starts on $(choice current Print TollwickPDF), not the default OfficePDF"
shot print-01-dialog
choice pick Print TollwickPDF || fail "could not choose TollwickPDF"
shot print-02-chosen

step "a call ends while the print dialog is open"
sleep 2
hung_up=$(now)
"$sim" hangup Work >/dev/null || fail "sim hangup failed"
wait_for 15 bash -c "! '$sim' list | grep -q ." || fail "the simulated call did not end"
sleep 3
driver wait Print --timeout 1 || fail "the print dialog closed by itself"

step "the job reaches TollwickPDF with the report's pages"
driver press Print Print || fail "no Print button in the print dialog"
driver gone Print --timeout 15 || fail "the print dialog stayed open"
wait_job TollwickPDF 1
[ -z "$(completed_jobs OfficePDF)" ] || fail "a job went to the default printer OfficePDF"
document=$(spooled_document "$job")
pdfinfo "$document" | grep -q '^Title: *Tollwick$' || fail "the job is not named Tollwick"
pages=$(pdfinfo "$document" | awk '/^Pages:/ { print $2 }')
[ "${pages:-0}" -ge 2 ] || fail "60 calls printed on ${pages:-no} pages"
text=$(pdftotext -layout "$document" -)
for wanted in "Connection Summary" "Tollwick" "Page 1 of $pages" "Page $pages of $pages" \
  "Phone Entry" "Entry 60" "Entry 1 " "0.60"; do
  grep -qF -- "$wanted" <<<"$text" || fail "the printed report lacks '$wanted': $text"
done
remove_cups_pdf_copy "$job"
[ "$(stat -c %a "$settings" 2>/dev/null)" = 600 ] || fail "no printer settings file at 0600"

step "the call that ended under the print dialog is logged to its end and shown on Refresh"
# While the report is open a finished call waits in memory; Refresh logs it.
refreshed_rows() { driver press 'Connection Summary' Refresh && [ "$(rows)" = 61 ]; }
wait_for 20 refreshed_rows || fail "the report shows $(rows) rows after Refresh, not 61"
has_records 61 || fail "the call that ended under the print dialog was not logged"
read -r _ end _ <<<"$(call_times Work)"
near "$end" "$hung_up" 3 || fail "the call is logged as ending at $end, hung up at $hung_up"

step "page setup chooses A5 landscape, its margins fixed"
choice menu 'Connection Summary' File 'Page Setup...'
driver wait 'Page Setup' --timeout 15 || fail "File > Page Setup... opened no dialog"
choice pick 'Page Setup' A5 || fail "could not choose A5"
choice select 'Page Setup' Landscape || fail "could not choose Landscape"
shot print-03-page-setup
driver press 'Page Setup' OK || fail "no OK in page setup"
driver gone 'Page Setup' --timeout 10 || fail "page setup stayed open"

step "after an exit and a second start the choice is kept"
exit_tollwick
start_tollwick
# The splash closes by itself; the screenshots come after it.
wait_for 15 splash_gone || fail "the splash did not close"
open_report
choice menu 'Connection Summary' File 'Page Setup...'
driver wait 'Page Setup' --timeout 15 || fail "File > Page Setup... opened no dialog"
shot print-04-page-setup-again
[ "$(choice current 'Page Setup' A5)" = A5 ] ||
  fail "page setup shows $(choice current 'Page Setup' A5), not A5"
choice selected 'Page Setup' Landscape || fail "page setup is not landscape after the second start"
driver press 'Page Setup' Cancel || fail "no Cancel in page setup"
driver gone 'Page Setup' --timeout 10 || fail "page setup stayed open"
driver press 'Connection Summary' Print || fail "no Print button"
driver wait Print --timeout 15 || fail "no print dialog"
shot print-05-dialog-again
[ "$(choice current Print TollwickPDF)" = TollwickPDF ] ||
  fail "the print dialog names $(choice current Print TollwickPDF), not TollwickPDF"
driver press Print Print || fail "no Print button in the print dialog"
driver gone Print --timeout 15 || fail "the print dialog stayed open"
wait_job TollwickPDF 2
[ -z "$(completed_jobs OfficePDF)" ] || fail "a job went to the default printer OfficePDF"
read -r width height <<<"$(page_size "$(spooled_document "$job")")"
# A5 is 420 x 595 points; landscape turns it.
[ "${width:-0}" -ge 594 ] && [ "${width:-0}" -le 596 ] && [ "${height:-0}" -ge 419 ] &&
  [ "${height:-0}" -le 421 ] || fail "the second job's page is ${width:-?} x ${height:-?} points"
remove_cups_pdf_copy "$job"
exit_tollwick
echo "PASS"
