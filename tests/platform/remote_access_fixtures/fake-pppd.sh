#!/bin/sh
# A stand-in for pppd, installed as "pppd": writes its pid files the way pppd
# does (interface and link) into $FAKE_PPPD_RUN_DIR and ends on SIGTERM.
peer=""
while [ $# -gt 0 ]; do
    case "$1" in
        call) peer="$2"; shift ;;
    esac
    shift
done
run="${FAKE_PPPD_RUN_DIR:?}"
trap 'rm -f "$run/ppp0.pid" "$run/ppp-$peer.pid"; exit 0' TERM
printf '%s\nppp0\n' $$ > "$run/ppp-$peer.pid.tmp" && mv "$run/ppp-$peer.pid.tmp" "$run/ppp-$peer.pid"
printf '%s\n' $$ > "$run/ppp0.pid.tmp" && mv "$run/ppp0.pid.tmp" "$run/ppp0.pid"
while :; do sleep 0.05; done
