# Libraries of the Windows cross build, none of which Debian ships built for
# mingw-w64.

# ICU as static libraries, made by scripts/build-icu-windows.sh. MinGW builds
# of ICU name their static libraries with an "s" (libsicuuc.a).
set(VIRELOUP_ICU_ROOT "${PROJECT_SOURCE_DIR}/build/icu-windows/prefix" CACHE PATH
    "ICU built for Windows by scripts/build-icu-windows.sh")
find_library(VIRELOUP_ICU_UC NAMES sicuuc icuuc PATHS ${VIRELOUP_ICU_ROOT}/lib NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(VIRELOUP_ICU_DATA NAMES sicudt icudt icudata PATHS ${VIRELOUP_ICU_ROOT}/lib NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(ICU::data STATIC IMPORTED)
set_target_properties(ICU::data PROPERTIES IMPORTED_LOCATION ${VIRELOUP_ICU_DATA})
add_library(ICU::uc STATIC IMPORTED)
set_target_properties(ICU::uc PROPERTIES
  IMPORTED_LOCATION ${VIRELOUP_ICU_UC}
  INTERFACE_INCLUDE_DIRECTORIES ${VIRELOUP_ICU_ROOT}/include
  # Without it, ICU's headers declare every function as imported from a DLL.
  INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION
  INTERFACE_LINK_LIBRARIES ICU::data)

# zlib from Debian's libz-mingw-w64-dev; pugixml and minizip as static
# libraries, made by scripts/build-xml-zip-windows.sh from Debian's sources.
find_package(ZLIB REQUIRED)
set(VIRELOUP_XML_ZIP_ROOT "${PROJECT_SOURCE_DIR}/build/xml-zip-windows/prefix" CACHE PATH
    "pugixml and minizip built for Windows by scripts/build-xml-zip-windows.sh")
foreach(_library pugixml minizip)
  find_library(VIRELOUP_${_library}_LIBRARY NAMES ${_library} PATHS ${VIRELOUP_XML_ZIP_ROOT}/lib NO_DEFAULT_PATH
               NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_library(vireloup::${_library} STATIC IMPORTED)
  set_target_properties(vireloup::${_library} PROPERTIES
    IMPORTED_LOCATION ${VIRELOUP_${_library}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${VIRELOUP_XML_ZIP_ROOT}/include)
endforeach()
set_target_properties(vireloup::minizip PROPERTIES INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# The header-only libraries: the host's Debian packages serve any target.
# Their folders are linked into one of the build tree's own, since the host's
# /usr/include as a whole holds headers of the host's C library.
set(_headers ${PROJECT_BINARY_DIR}/host-header-only)
file(MAKE_DIRECTORY ${_headers})
foreach(_folder nlohmann CLI)
  if(NOT EXISTS /usr/include/${_folder})
    message(FATAL_ERROR "/usr/include/${_folder} is missing: run scripts/install-deps-windows.sh")
  endif()
  file(CREATE_LINK /usr/include/${_folder} ${_headers}/${_folder} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_headers})

# Qt for Windows, static, made by scripts/build-qt-windows.sh (outside the
# build tree); its moc, rcc and uic are the host's Qt of the same version.
if(VIRELOUP_BUILD_GUI)
  set(VIRELOUP_QT_WINDOWS_PREFIX "$ENV{HOME}/.cache/vireloup/qt6-windows/prefix" CACHE PATH
      "Qt built for Windows by scripts/build-qt-windows.sh")
  if(NOT EXISTS ${VIRELOUP_QT_WINDOWS_PREFIX}/lib/cmake/Qt6/Qt6Config.cmake)
    message(FATAL_ERROR "No Qt for Windows in ${VIRELOUP_QT_WINDOWS_PREFIX}: run scripts/build-qt-windows.sh")
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${VIRELOUP_QT_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${VIRELOUP_QT_WINDOWS_PREFIX})
  set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools serve the cross build")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()

# GoogleTest from its Debian source (libgtest-dev / googletest), built for Windows.
if(VIRELOUP_BUILD_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
