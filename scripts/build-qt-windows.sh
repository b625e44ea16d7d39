#!/usr/bin/env bash
# Cross-builds Qt's qtbase for x86_64-w64-mingw32 as static libraries from
# Debian's source package (the same Qt version as the host's, whose moc, rcc
# and uic serve the cross build), for the window's Windows build.
#
# Output folder: $1, else $VIRELOUP_QT_WINDOWS_DIR, else
# ~/.cache/vireloup/qt6-windows (outside the clone, so that a new clone on the
# same machine need not build it again). The installed Qt is in OUT/prefix.
# A stamp (OUT/prefix/.stamp: the Qt version and the configure flags) says
# whether it must be built again. When ../shared/cache/ holds an archive
# qt6-windows-*.tar.xz whose stamp matches, it is unpacked instead of built.
# A cold build takes about 45 minutes on 2 quiet cores and 1.8 GB of disk.
# Usage: scripts/build-qt-windows.sh [OUTPUT_DIR]
#        scripts/build-qt-windows.sh --stamp     (prints the stamp and exits)
#        scripts/build-qt-windows.sh --check     (status 0 when Qt is built or
#        a matching archive is there, without building; else says why)
#        scripts/build-qt-windows.sh --archive DIR   (after a build: writes
#        DIR/qt6-windows-VERSION.tar.xz of the installed prefix)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
toolchain=$root/cmake/toolchains/x86_64-w64-mingw32.cmake
flags=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  # Modules a Widgets program does not need (Concurrent and Test stay: the
  # window and its tests use them).
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF
  # OpenGL off, dynamic OpenGL too; Debian's source has no 3rdparty/wintab.
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_opengl_dynamic=OFF -DFEATURE_tabletevent=OFF
  # Qt's bundled copies of these libraries instead of the system's.
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)
stamp="qt6-base $qt_version; mingw-w64 $(x86_64-w64-mingw32-g++-posix -dumpversion 2>/dev/null || echo none); ${flags[*]}"

case "${1:-}" in
--stamp)
  echo "$stamp"
  exit 0
  ;;
esac

out=$(realpath -m "${VIRELOUP_QT_WINDOWS_DIR:-$HOME/.cache/vireloup/qt6-windows}")
if [ "${1:-}" = --archive ]; then
  dest=$(realpath -m "${2:?--archive needs a folder}")
  if [ "$(cat "$out/prefix/.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "Qt for Windows is not built in $out/prefix" >&2
    exit 1
  fi
  mkdir -p "$dest"
  archive=$dest/qt6-windows-${qt_version//[^0-9A-Za-z.+-]/_}.tar.xz
  tar -C "$out" -cJf "$archive.tmp" prefix
  mv "$archive.tmp" "$archive"
  echo "$archive"
  exit 0
fi
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
[ -n "${1:-}" ] && out=$(realpath -m "$1")
prefix=$out/prefix

if [ "$(cat "$prefix/.stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "Qt for Windows is already built in $prefix"
  exit 0
fi

# A prepared archive with the same stamp.
cache=$(realpath -m "$root/../shared/cache")
for archive in "$cache"/qt6-windows-*.tar.xz; do
  [ -f "$archive" ] || continue
  if [ "$(tar -xJOf "$archive" prefix/.stamp 2>/dev/null)" = "$stamp" ]; then
    if ((check)); then
      echo "Qt for Windows can be unpacked from $archive"
      exit 0
    fi
    echo "Unpacking Qt for Windows from $archive"
    rm -rf "$prefix" "$out/unpack.tmp"
    mkdir -p "$out/unpack.tmp"
    tar -C "$out/unpack.tmp" -xJf "$archive"
    mv "$out/unpack.tmp/prefix" "$prefix"
    rmdir "$out/unpack.tmp"
    echo "Qt for Windows unpacked in $prefix"
    exit 0
  fi
done

if ((check)); then
  echo "Qt for Windows is neither built in $prefix nor archived in $cache with the same stamp"
  exit 1
fi

jobs=${QT_JOBS:-2}
mkdir -p "$out"
cd "$out"

# Debian's source package (needs a deb-src entry: scripts/install-deps-windows.sh).
if [ ! -d source-package ]; then
  rm -rf source-package.tmp && mkdir source-package.tmp
  (cd source-package.tmp && apt-get source -q qt6-base)
  mv source-package.tmp source-package
fi
src=$(find "$out/source-package" -maxdepth 2 -name CMakeLists.txt -path '*/qt6-base-*/CMakeLists.txt' -printf '%h\n' | head -n1)
if [ -z "$src" ]; then
  echo "Qt's source folder was not found under $out/source-package" >&2
  exit 1
fi

# A build left by another stamp starts afresh.
if [ "$(cat build/.stamp 2>/dev/null)" != "$stamp" ]; then
  rm -rf build
fi
mkdir -p build
if [ ! -f build/build.ninja ]; then
  (cd build && cmake -G Ninja "$src" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${flags[@]}" >configure.log 2>&1) || {
    tail -n 40 build/configure.log >&2
    exit 1
  }
  echo "$stamp" >build/.stamp
fi
echo "Building Qt for Windows in $out/build (about 940 steps; log: $out/build/build.log)"
cmake --build build --parallel "$jobs" >build/build.log 2>&1 || {
  tail -n 40 build/build.log >&2
  exit 1
}
rm -rf "$prefix"
cmake --install build >build/install.log 2>&1
echo "$stamp" >"$prefix/.stamp"
echo "Qt for Windows built in $prefix"
