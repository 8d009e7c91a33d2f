# Sourced after e2e_desktop.sh: a private cupsd for one scenario, its
# configuration, spool and Unix socket under $work/cups, with PDF queues of
# Debian's cups-pdf. Programs started after start_cupsd reach it through
# CUPS_SERVER; it is stopped with the desktop.

cups_pdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

# Skips (77) when cupsd, cups-pdf or poppler are missing, or when not run as
# root (the cups-pdf backend runs only under a scheduler started as root).
need_cups_pdf() {
  local tool
  for tool in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf "$cups_pdf_ppd" lpadmin lpstat \
    pdfinfo pdftotext; do
    [ -e "$tool" ] || command -v "$tool" >/dev/null ||
      { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "SKIP: the cups-pdf backend needs the scheduler run as root"; exit 77; }
}

start_cupsd() {
  cups_dir=$work/cups
  mkdir -p "$cups_dir"/{root/ppd,spool,cache,state,tmp,log}
  # The scheduler drops to user lp and its filters keep temporary files here.
  chmod 755 "$work" "$cups_dir"
  chmod 1777 "$cups_dir/tmp"
  export CUPS_SERVER=$cups_dir/cups.sock
  cat >"$cups_dir/cupsd.conf" <<EOF
LogLevel warn
Listen $CUPS_SERVER
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
  cat >"$cups_dir/cups-files.conf" <<EOF
ServerRoot $cups_dir/root
RequestRoot $cups_dir/spool
CacheDir $cups_dir/cache
StateDir $cups_dir/state
TempDir $cups_dir/tmp
ErrorLog $cups_dir/log/error_log
AccessLog $cups_dir/log/access_log
PageLog $cups_dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
Sandboxing Relaxed
EOF
  /usr/sbin/cupsd -f -c "$cups_dir/cupsd.conf" -s "$cups_dir/cups-files.conf" \
    >"$cups_dir/log/cupsd.out" 2>&1 &
  pids+=($!)
  wait_for 20 cupsd_running || fail "cupsd did not start: $(cups_log)"
}

# lpstat -r succeeds also when it finds no scheduler: its text tells.
cupsd_running() { lpstat -r 2>/dev/null | grep -q '^scheduler is running'; }

cups_log() { tail -n 20 "$cups_dir/log/error_log" "$cups_dir/log/cupsd.out" 2>/dev/null; }

# A cups-pdf queue NAME, once the scheduler lists it.
add_pdf_queue() { # name
  wait_for 20 lpadmin -p "$1" -E -v cups-pdf:/ -P "$cups_pdf_ppd" >"$cups_dir/log/lpadmin.out" 2>&1 ||
    fail "lpadmin could not add $1: $(cat "$cups_dir/log/lpadmin.out"; cups_log)"
  wait_for 20 bash -c "lpstat -p '$1' >/dev/null 2>&1" || fail "cupsd does not list $1"
}

# The ids of queue NAME's completed jobs, one a line.
completed_jobs() { # name
  lpstat -W completed -o "$1" 2>/dev/null | awk '{ sub(/.*-/, "", $1); print $1 }'
}

# The document of job ID as the scheduler received it (kept in its spool).
spooled_document() { printf '%s/spool/d%05d-001' "$cups_dir" "$1"; }
