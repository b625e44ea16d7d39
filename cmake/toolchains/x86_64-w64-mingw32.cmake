# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads:
# std::thread and std::mutex need them). Programs are linked statically, so
# the .exe runs without any DLL beside it; tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VIRELOUP_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VIRELOUP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIRELOUP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VIRELOUP_MINGW_TRIPLE}-windres)

# Libraries and headers for the target only; the header-only libraries come
# from the host's Debian packages (see cmake/Dependencies.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${VIRELOUP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(VIRELOUP_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VIRELOUP_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIRELOUP_WINE64})
endif()

# g++ 12 at -O2 and above reports libstdc++'s own string copies in some
# tests as overlapping (a known false positive of -Wrestrict).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
