#!/usr/bin/env bash
# Makes build/package/vireloup-cli-VERSION-windows-x64.zip: vireloup-cli.exe
# (cross-built, linked statically: no DLL needed), the README's sections on
# Windows and on the command line, and the licences of the libraries built
# into the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps-windows.sh
# ICU's folder: VIRELOUP_ICU_WINDOWS_DIR keeps it out of the build tree, so
# that a new clone on the same machine (CI) need not build it again.
icu_dir=$(realpath -m "${VIRELOUP_ICU_WINDOWS_DIR:-build/icu-windows}")
bash scripts/build-icu-windows.sh "$icu_dir"
cmake --preset windows -DVIRELOUP_ICU_ROOT="$icu_dir/prefix" >/dev/null
cmake --build --preset windows --target vireloup-cli

version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n1)
name=vireloup-cli-$version-windows-x64
stage=build/package/$name
rm -rf "$stage" "build/package/$name.zip"
mkdir -p "$stage/licences"

x86_64-w64-mingw32-strip -o "$stage/vireloup-cli.exe" build/windows/src/cli/vireloup-cli.exe

# The README's "Windows (command line)" and "Using the command line"
# sections, with Windows line endings.
awk '/^## /{keep = ($0 == "## Windows (command line)" || $0 == "## Using the command line")} keep' README.md |
  sed 's/$/\r/' >"$stage/README.txt"

icu_licence=$(find "$icu_dir/source-package" -maxdepth 2 -name LICENSE | head -n1)
cp "$icu_licence" "$stage/licences/ICU.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$stage/licences/nlohmann-json.txt"
cp /usr/share/doc/libcli11-dev/copyright "$stage/licences/CLI11.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licences/mingw-w64-runtime.txt"

(cd build/package && zip -qr "$name.zip" "$name")
ls -l "build/package/$name.zip"
