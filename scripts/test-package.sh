#!/usr/bin/env bash
# Packs the given build tree as a Debian package, unpacks it into a temporary
# root and runs the installed command line from there.
# Usage: scripts/test-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: test-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/out/*.deb)
dpkg -x "$deb" "$work/root"

version=$("$work/root/usr/bin/vireloup-cli" --version)
echo "$version"
[[ "$version" == "vireloup-cli "* ]]

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in fonts-liberation2 fonts-noto-color-emoji libicu; do
  [[ "$depends" == *"$needed"* ]] || { echo "missing dependency: $needed"; exit 1; }
done
if [ -e "$work/root/usr/bin/vireloup" ]; then
  [[ "$depends" == *libqt6widgets6* ]] || { echo "missing dependency: libqt6widgets6"; exit 1; }
  for f in usr/share/vireloup/Vireloup.jpg usr/share/applications/vireloup.desktop \
           usr/share/icons/hicolor/256x256/apps/vireloup.png; do
    [ -e "$work/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
  done
fi
# The licence and the libraries' notices.
for f in usr/share/doc/vireloup/copyright usr/share/doc/vireloup/THIRD-PARTY-NOTICES.txt; do
  [ -s "$work/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
grep -q "GNU General Public License" "$work/root/usr/share/doc/vireloup/copyright" || {
  echo "the copyright file does not name the licence"
  exit 1
}
echo "package ok"
