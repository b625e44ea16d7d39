#!/usr/bin/env bash
# Cross-builds ICU for x86_64-w64-mingw32 as static libraries from Debian's
# source package, into build/icu-windows/ (or the folder given as $1).
# Skipped when already built. Takes a quarter of an hour on two free cores:
# a host build (ICU's data tools) and the cross build's common library side
# by side, then the data library. Interrupted, it goes on where it stopped.
# Usage: scripts/build-icu-windows.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/icu-windows}")
prefix=$out/prefix
if [ -f "$prefix/.built" ]; then
  echo "ICU for Windows is already built in $prefix"
  exit 0
fi

jobs=${ICU_JOBS:-2}
host=x86_64-w64-mingw32
mkdir -p "$out"
cd "$out"

# Debian's source package (needs a deb-src entry: scripts/install-deps-windows.sh).
if [ ! -d source-package ]; then
  rm -rf source-package.tmp && mkdir source-package.tmp
  (cd source-package.tmp && apt-get source -q icu)
  mv source-package.tmp source-package
fi
src=$(find "$out/source-package" -maxdepth 3 -name configure -path '*/source/configure' -printf '%h\n' | head -n1)
if [ -z "$src" ]; then
  echo "ICU's source folder was not found under $out/source-package" >&2
  exit 1
fi

# The host build gives the tools that package the data for the cross build.
mkdir -p native
if [ ! -f native/Makefile ]; then
  (cd native && "$src/configure" --disable-tests --disable-samples --disable-extras \
    CFLAGS=-O1 CXXFLAGS=-O1 >configure.log)
fi
# What the cross build's configure reads from the host build.
make -C native config/icucross.mk config/icucross.inc >/dev/null
mkdir -p cross
if [ ! -f cross/Makefile ]; then
  (cd cross && "$src/configure" --host=$host --with-cross-build="$out/native" \
    --enable-static --disable-shared --disable-tests --disable-samples \
    --disable-extras --disable-tools --prefix="$prefix" \
    CC=$host-gcc-posix CXX=$host-g++-posix \
    CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" >configure.log)
fi
# The host's tools and the target's common library do not wait for each other.
(cd native && make -j"$jobs" >make.log) &
native_build=$!
mkdir -p cross/lib cross/bin
(cd cross && make -j"$jobs" -C common >make-common.log)
wait "$native_build"
# Only what the program links: the common library and the data.
(cd cross && make -j"$jobs" -C stubdata >make-stubdata.log && make -j"$jobs" -C data >make-data.log &&
  make -C common install >install.log)
# The data library is named sicudt.a by ICU's packager: installed under the
# name the linker looks for.
cp cross/lib/sicudt.a "$prefix/lib/libsicudt.a"
touch "$prefix/.built"
echo "ICU for Windows built in $prefix"
