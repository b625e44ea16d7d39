#!/usr/bin/env bash
# Cross-builds ICU for x86_64-w64-mingw32 as static libraries from Debian's
# source package, into the folder given as $1 (build/icu-windows/ without one).
# Skipped when already built; takes a few minutes.
#
# The program uses ICU for case mapping only, whose tables are compiled into
# ICU's common library: it links ICU's stub data library instead of the 30 MB
# of locale data. (Collation, break iteration or locale data would need the
# full data: a whole host build, then `make -C data` in the cross build.)
# The cross build reads the host build's configuration, so that is
# configured here but not built.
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

mkdir -p native
if [ ! -f native/Makefile ]; then
  (cd native && "$src/configure" --disable-tests --disable-samples --disable-extras >configure.log)
fi
make -C native config/icucross.mk config/icucross.inc >/dev/null

mkdir -p cross
if [ ! -f cross/Makefile ]; then
  (cd cross && "$src/configure" --host=$host --with-cross-build="$out/native" \
    --enable-static --disable-shared --disable-tests --disable-samples \
    --disable-extras --disable-tools --prefix="$prefix" \
    CC=$host-gcc-posix CXX=$host-g++-posix \
    CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" >configure.log)
fi
mkdir -p cross/lib cross/bin
(cd cross && make -j"$jobs" -C common >make-common.log && make -j"$jobs" -C stubdata >make-stubdata.log &&
  make -C common install >install.log)
cp cross/stubdata/libsicudt.a "$prefix/lib/libsicudt.a"
touch "$prefix/.built"
echo "ICU for Windows built in $prefix"
