# Every third-party library comes from the system (Debian packages installed by
# scripts/install-deps.sh). The Windows cross build (cmake/toolchains/) takes
# ICU from scripts/build-icu-windows.sh and GoogleTest from its Debian source.
if(WIN32)
  include(WindowsDependencies)
else()
  find_package(ICU 72 REQUIRED COMPONENTS uc)
endif()
find_package(Threads REQUIRED)
if(NOT WIN32)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(PkgConfig REQUIRED)
  # LV2 bundles are read with the LV2 ecosystem's own library.
  pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
  # Other DAWs' projects: gzip and ZIP containers, XML inside.
  find_package(ZLIB REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  find_package(pugixml REQUIRED)
  add_library(vireloup::minizip ALIAS PkgConfig::MINIZIP)
  add_library(vireloup::pugixml ALIAS pugixml::pugixml)
endif()

if(VIRELOUP_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent)
endif()

if((VIRELOUP_BUILD_TESTS OR VIRELOUP_BUILD_FUZZ OR VIRELOUP_BUILD_BENCH) AND NOT WIN32)
  # PCRE2 only serves as the reference engine in tests and fuzzing.
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
endif()
if(VIRELOUP_BUILD_TESTS AND NOT WIN32)
  find_package(GTest REQUIRED)
endif()
if(VIRELOUP_BUILD_TESTS AND VIRELOUP_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()
if(VIRELOUP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
