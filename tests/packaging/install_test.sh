#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR, at /usr and at another prefix:
# the tree, the desktop entry, the AppStream metadata and the manual pages.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$1
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 1; }
done
work=$(mktemp -d /tmp/tollwick-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

id=org.brackwater.Tollwick
expected_files() { # prefix
  local p=$1
  printf '%s\n' "$p/bin/tollwick" "$p/bin/tollwick-cli" "$p/bin/tollwick-sim" \
    "$p/share/applications/$id.desktop" "$p/share/metainfo/$id.metainfo.xml" \
    "$p/share/icons/hicolor/scalable/apps/$id.svg" \
    "$p/share/man/man1/tollwick.1.gz" "$p/share/man/man1/tollwick-cli.1.gz" \
    "$p/share/man/man1/tollwick-sim.1.gz" \
    "$p/share/doc/tollwick/copyright" "$p/share/doc/tollwick/changelog.gz" \
    "$p/share/tollwick/help/index.html" "$p/share/tollwick/help/main-window.html" \
    "$p/share/tollwick/help/settings.html" "$p/share/tollwick/help/help.css" \
    "$p/share/tollwick/help/images/main-window.png"
  for size in 16 22 24 32 48 64 128 256; do
    echo "$p/share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
}

for prefix in /usr /opt/tollwick; do
  echo "== install at $prefix"
  dest=$work/dest$(echo "$prefix" | tr / _)
  DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install at $prefix"; continue; }
  while read -r file; do
    [ -f "$dest$file" ] || fail "missing $file"
  done < <(expected_files "$prefix")
  for program in tollwick tollwick-cli tollwick-sim; do
    [ -x "$dest$prefix/bin/$program" ] || fail "$program is not executable"
  done
  # Nothing outside the prefix, nothing from the build tree.
  outside=$(cd "$dest" && find . -type f | grep -v "^\.$prefix/")
  [ -z "$outside" ] || fail "files outside $prefix: $outside"
  if grep -rlq "$build" "$dest$prefix/share"; then fail "a file names the build folder"; fi
  for size in 16 22 24 32 48 64 128 256; do
    png=$dest$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ "$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')" = "${size}x${size}" ] ||
      fail "icon $size is not ${size}x${size}"
  done
done

dest=$work/dest_usr/usr
echo "== desktop entry"
desktop=$dest/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=tollwick' "$desktop" || fail "Exec is not tollwick"
grep -qx 'Categories=Network;Dialup;' "$desktop" || fail "Categories"
grep -qx "Icon=$id" "$desktop" || fail "Icon"
grep -qx 'StartupWMClass=Tollwick' "$desktop" || fail "StartupWMClass"

echo "== AppStream metadata"
metainfo=$dest/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
version=$(sed -n 's/^project(Tollwick VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metadata"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "licence"

echo "== manual pages"
for page in tollwick tollwick-cli tollwick-sim; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$dest/share/man/man1/$page.1.gz" 2>&1 >"$work/$page.txt")
  [ -z "$warnings" ] || fail "$page.1 warns: $warnings"
  grep -q "$version" "$work/$page.txt" || fail "$page.1 does not name version $version"
  grep -q "^NAME" "$work/$page.txt" || fail "$page.1 has no NAME section"
done
grep -q '/usr/share/tollwick/help/index.html' "$work/tollwick.txt" ||
  fail "tollwick.1 does not name the installed help pages"

[ $status -eq 0 ] && echo "PASS"
exit $status
