#!/usr/bin/env bash
# The three programs run as a user runs them: --help and --version of every
# program and command with their exit status and first line, bad commands,
# and output that cannot be written (/dev/full).
# Usage: command_lines_test.sh VERSION TOLLWICK_CLI TOLLWICK_SIM [TOLLWICK]
set -uo pipefail
version=$1 cli=$2 sim=$3 app=${4:-}
here=$(dirname "$0")
work=$(mktemp -d /tmp/tollwick-command-lines-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config TOLLWICK_SIM_DIR=$work/sim
status=0
fail() { echo "FAIL: $*"; status=1; }

log=$work/calls.log
python3 "$here/../e2e/write_call_log.py" "$log" 3 || fail "write_call_log.py"

# A row's program (cli, sim or app) and arguments: exe, args and shown; false
# when the program is not built.
program_row() { # program arguments
  case ${1// /} in
    cli) exe=$cli ;; sim) exe=$sim ;; app) exe=$app ;;
  esac
  read -ra args <<<"${2//LOG/$log}"
  shown="${1// /} ${args[*]}"
  [ -n "$exe" ]
}

# program | arguments | exit status | first line of standard output (a regex)
while IFS='|' read -r program arguments want first; do
  program_row "$program" "$arguments" || continue
  want=${want// /} first=${first# }
  "$exe" "${args[@]}" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$want" ] || fail "$shown: exit $got, not $want ($(head -c 300 "$work/err"))"
  line=$(head -n 1 "$work/out")
  [[ $line =~ $first ]] || fail "$shown: first line '$line' is not /$first/"
  if [ "$want" = 0 ]; then
    [ -s "$work/err" ] && fail "$shown: wrote to standard error: $(cat "$work/err")"
  else
    [ -s "$work/err" ] || fail "$shown: exit $got without a message"
  fi
done <<TABLE
cli | --help                | 0 | ^usage: tollwick-cli COMMAND
cli | -h                    | 0 | ^usage: tollwick-cli COMMAND
cli | help                  | 0 | ^usage: tollwick-cli COMMAND
cli | --version             | 0 | ^tollwick-cli $version\$
cli | price --help          | 0 | ^usage: tollwick-cli price
cli | log --help            | 0 | ^usage: tollwick-cli log
cli | log dump --help       | 0 | ^usage: tollwick-cli log dump
cli | log check -h          | 0 | ^usage: tollwick-cli log check
cli | log repair --help     | 0 | ^usage: tollwick-cli log repair
cli | report --help         | 0 | ^usage: tollwick-cli report
cli | report --format csv LOG --help | 0 | ^usage: tollwick-cli report
cli | store --help          | 0 | ^usage: tollwick-cli store
cli | store export --help   | 0 | ^usage: tollwick-cli store export
cli | store import --help   | 0 | ^usage: tollwick-cli store import
cli |                       | 2 | ^$
cli | frobnicate            | 2 | ^$
cli | log                   | 2 | ^$
cli | log frob              | 2 | ^$
cli | report --frob         | 2 | ^$
cli | report LOG            | 0 | Entry 3
sim | --help                | 0 | ^usage: tollwick-sim COMMAND
sim | --version             | 0 | ^tollwick-sim $version\$
sim | dial --help           | 0 | ^usage: tollwick-sim dial ENTRY
sim | hangup --help         | 0 | ^usage: tollwick-sim hangup
sim | drop --help           | 0 | ^usage: tollwick-sim drop
sim | fail --help           | 0 | ^usage: tollwick-sim fail
sim | list --help           | 0 | ^usage: tollwick-sim list
sim | reset --help          | 0 | ^usage: tollwick-sim reset
sim | redial                | 2 | ^$
sim | list                  | 0 | ^$
app | --help                | 0 | ^usage: tollwick
app | -h                    | 0 | ^usage: tollwick
app | --version             | 0 | ^tollwick $version\$
TABLE

# Output that cannot be written is a failure with a message, never a success.
while IFS='|' read -r program arguments; do
  program_row "$program" "$arguments" || continue
  "$exe" "${args[@]}" >/dev/full 2>"$work/err"
  got=$?
  [ "$got" != 0 ] || fail "$shown >/dev/full: exit 0"
  grep -q "cannot write the output" "$work/err" ||
    fail "$shown >/dev/full: no message ($(cat "$work/err"))"
done <<TABLE
cli | --help
cli | --version
cli | report LOG
cli | report --format json LOG
cli | log dump LOG
cli | log check LOG
cli | report --help
cli | store export --help
sim | --help
sim | --version
sim | list --help
app | --help
app | --version
TABLE

[ $status = 0 ] && echo "every program answered as it should"
exit $status
