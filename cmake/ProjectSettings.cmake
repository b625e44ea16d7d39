# One INTERFACE target carries the language standard, warnings and sanitizers;
# every target of the project links it.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(vireloup_settings INTERFACE)
target_compile_features(vireloup_settings INTERFACE cxx_std_23)
set(CMAKE_CXX_EXTENSIONS OFF)

target_compile_options(vireloup_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  $<$<BOOL:${VIRELOUP_WARNINGS_AS_ERRORS}>:-Werror>
  # g++ 12 reports moves of std::variant holding Qt containers as possibly
  # uninitialised at -O2 (false positives inside libstdc++'s variant).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)

if(VIRELOUP_SANITIZE)
  target_compile_options(vireloup_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vireloup_settings INTERFACE -fsanitize=address,undefined)
endif()
