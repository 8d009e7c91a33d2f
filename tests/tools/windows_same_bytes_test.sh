#!/usr/bin/env bash
# tollwick-cli built for Windows and run under Wine prints byte for byte what
# the Linux build prints on the same store and call log: price (text and
# JSON), log dump and check, report as TSV, CSV and JSON.
# Usage: windows_same_bytes_test.sh LINUX_CLI WINDOWS_CLI EMULATOR...
set -uo pipefail
linux=$1 windows=$2
shift 2
emulator=("$@")
here=$(dirname "$0")
work=$(mktemp -d /tmp/tollwick-same-bytes-XXXXXX)
# The Windows program's store lives in the registry, under a key of its own.
key="Software\\Brackwater\\TollwickTests\\same-bytes-$$"
cleanup() {
  "${emulator[@]}" reg delete "HKCU\\$key" /f >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Both in the C locale (the Windows tools honour LC_ALL=C too).
export LC_ALL=C
on_linux() { XDG_CONFIG_HOME=$work/linux XDG_DATA_HOME=$work/linux "$linux" "$@"; }
on_windows() {
  TOLLWICK_REGISTRY_ROOT=$key XDG_DATA_HOME=$work/windows "${emulator[@]}" "$windows" "$@"
}

# The same store on both: the registry export of the store tests.
store=$here/../store/fixtures/exported_regedit4.reg
on_linux store import "$store" >/dev/null || fail "store import on Linux"
on_windows store import "$store" >/dev/null || fail "store import under Wine"

log=$work/calls.log
python3 "$here/../e2e/write_call_log.py" "$log" 5 || fail "write_call_log.py"

same() { # arguments...
  local shown="tollwick-cli $*"
  on_linux "$@" >"$work/linux.out" 2>"$work/linux.err"
  local want=$?
  on_windows "$@" >"$work/windows.out" 2>"$work/windows.err"
  local got=$?
  [ "$want" -eq "$got" ] || fail "$shown: exit $got under Wine, $want on Linux"
  if ! cmp -s "$work/linux.out" "$work/windows.out"; then
    fail "$shown: standard output differs (Linux, then Wine):"
    od -c "$work/linux.out" | head -20
    od -c "$work/windows.out" | head -20
  fi
  cmp -s "$work/linux.err" "$work/windows.err" || fail "$shown: standard error differs"
  [ -s "$work/linux.out" ] || fail "$shown: printed nothing"
}

same price --type "Local Call" --start "2026-12-14 07:50:20" --end "2026-12-14 08:10:05"
same price --type "Local Call" --start "2026-12-14 07:50:20" --end "2026-12-14 08:10:05" --json
same price --type "National Call" --start "2026-12-19 14:00:00" --end "2026-12-19 14:02:00" --json
same price --type "Other Call 1" --start "2026-12-16 23:59:00Z" --end "2026-12-17 00:01:30Z" --json
same log dump "$log"
same log check "$log"
for format in tsv csv json; do
  same report --period all --format "$format" "$log"
done
[ $status -eq 0 ] && echo "tollwick-cli prints the same bytes on Linux and under Wine"
exit $status
