#!/usr/bin/env bash
# The Debian package as Debian's checker sees it: lintian --pedantic finds no
# error and no warning (information tags are printed), and the AppStream
# metadata passes strict validation without the network.
# Usage: lintian_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for tool in cpack lintian appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

appstreamcli validate --strict --no-net "$build/packaging/org.brackwater.Tollwick.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate --strict"; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/tollwick_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb made"
# lintian runs as root only when told to; its tags go to the log either way.
lintian --pedantic --info --allow-root --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian --pedantic found errors or warnings"
echo "PASS: lintian and appstream"
