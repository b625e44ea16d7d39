#!/usr/bin/env bash
# Cross-builds pugixml and minizip (the ZIP reader of zlib's contrib folder)
# for x86_64-w64-mingw32 as static libraries, from Debian's source packages
# (pugixml, zlib), into the folder given as $1 (build/xml-zip-windows/
# without one). zlib itself comes built from Debian's libz-mingw-w64-dev.
# Skipped when already built; takes seconds.
# Usage: scripts/build-xml-zip-windows.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/xml-zip-windows}")
prefix=$out/prefix
if [ -f "$prefix/.built" ]; then
  echo "pugixml and minizip for Windows are already built in $prefix"
  exit 0
fi
host=x86_64-w64-mingw32
mkdir -p "$out" "$prefix/include/minizip" "$prefix/lib"
cd "$out"

# Debian's source packages (need a deb-src entry: scripts/install-deps-windows.sh).
for package in pugixml zlib; do
  if [ ! -d "source-$package" ]; then
    rm -rf "source-$package.tmp" && mkdir "source-$package.tmp"
    (cd "source-$package.tmp" && apt-get source -q "$package" >/dev/null)
    mv "source-$package.tmp" "source-$package"
  fi
done
pugi=$(find "$out/source-pugixml" -maxdepth 3 -name pugixml.cpp -path '*/src/*' -printf '%h\n' | head -n1)
mini=$(find "$out/source-zlib" -maxdepth 4 -name unzip.c -path '*/contrib/minizip/*' -printf '%h\n' | head -n1)
if [ -z "$pugi" ] || [ -z "$mini" ]; then
  echo "pugixml's or minizip's sources were not found under $out" >&2
  exit 1
fi

mkdir -p objects
$host-g++-posix -O2 -std=c++17 -c "$pugi/pugixml.cpp" -o objects/pugixml.o
$host-ar rcs "$prefix/lib/libpugixml.a" objects/pugixml.o
cp "$pugi/pugixml.hpp" "$pugi/pugiconfig.hpp" "$prefix/include/"

# Reading only: unzip.c and its file functions (ioapi.c; iowin32.c is not
# needed, the program hands minizip memory through its own functions).
for file in unzip ioapi; do
  $host-gcc-posix -O2 -DNOCRYPT -DNOUNCRYPT -c "$mini/$file.c" -o "objects/$file.o"
done
$host-ar rcs "$prefix/lib/libminizip.a" objects/unzip.o objects/ioapi.o
cp "$mini/unzip.h" "$mini/ioapi.h" "$prefix/include/minizip/"
touch "$prefix/.built"
echo "pugixml and minizip for Windows built in $prefix"
