#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vireloup::testing {

// Builds a shared library from C source with the system's C compiler
// ("cc -shared -fPIC", then `flags`) into `output`. Returns the library's bytes, or nothing
// when no compiler could build it.
std::optional<std::string> build_c_library(const std::string& output, std::string_view source,
                                           std::string_view flags = {});

// Builds a Windows DLL from C source with mingw-w64 ("x86_64-w64-mingw32-gcc
// -shared"). Returns its bytes, or nothing when that compiler is missing.
std::optional<std::string> build_windows_dll(const std::string& output, std::string_view source);

} // namespace vireloup::testing
