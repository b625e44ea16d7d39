#!/usr/bin/env bash
# Makes build/package/vireloup-VERSION-windows-x64.zip: vireloup.exe (the
# window) and vireloup-cli.exe, cross-built and linked statically (no DLL
# needed), the title image beside the window, a short README for Windows
# users, the README's sections on Windows and on the command line, and the
# licences of the libraries built into the programs.
# Builds what is missing first: ICU for Windows (a few minutes) and Qt for
# Windows (scripts/build-qt-windows.sh: about 45 minutes on 2 quiet cores,
# once per machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps-windows.sh
# ICU's folder: VIRELOUP_ICU_WINDOWS_DIR keeps it out of the build tree, so
# that a new clone on the same machine (CI) need not build it again.
icu_dir=$(realpath -m "${VIRELOUP_ICU_WINDOWS_DIR:-$HOME/.cache/vireloup/icu-windows}")
bash scripts/build-icu-windows.sh "$icu_dir"
xml_zip_dir=$(realpath -m "${VIRELOUP_XML_ZIP_WINDOWS_DIR:-$HOME/.cache/vireloup/xml-zip-windows}")
bash scripts/build-xml-zip-windows.sh "$xml_zip_dir"
qt_dir=$(realpath -m "${VIRELOUP_QT_WINDOWS_DIR:-$HOME/.cache/vireloup/qt6-windows}")
bash scripts/build-qt-windows.sh "$qt_dir"
cmake --preset windows-gui -DVIRELOUP_ICU_ROOT="$icu_dir/prefix" -DVIRELOUP_XML_ZIP_ROOT="$xml_zip_dir/prefix" \
  -DVIRELOUP_QT_WINDOWS_PREFIX="$qt_dir/prefix" >/dev/null
cmake --build --preset windows-gui --target vireloup-cli vireloup

version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n1)
name=vireloup-$version-windows-x64
stage=build/package/$name
rm -rf "$stage" "build/package/$name.zip"
mkdir -p "$stage/licences"

x86_64-w64-mingw32-strip -o "$stage/vireloup-cli.exe" build/windows-gui/src/cli/vireloup-cli.exe
x86_64-w64-mingw32-strip -o "$stage/vireloup.exe" build/windows-gui/src/app/vireloup.exe
cp assets/Vireloup.jpg "$stage/"

# Text files with Windows line endings.
crlf() { sed 's/$/\r/'; }
crlf <packaging/windows/README.txt >"$stage/README.txt"
awk '/^## /{keep = ($0 == "## Windows" || $0 == "## Using the command line")} keep' README.md |
  crlf >"$stage/README-command-line.txt"

icu_licence=$(find "$icu_dir/source-package" -maxdepth 2 -name LICENSE | head -n1)
cp "$icu_licence" "$stage/licences/ICU.txt"
# Qt for Windows is built from the source of the host's Qt packages.
cp /usr/share/doc/libqt6core6/copyright "$stage/licences/Qt.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licences/Qt-LGPL-3.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$stage/licences/nlohmann-json.txt"
cp /usr/share/doc/libcli11-dev/copyright "$stage/licences/CLI11.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licences/mingw-w64-runtime.txt"

(cd build/package && zip -qr "$name.zip" "$name")
ls -l "build/package/$name.zip"
