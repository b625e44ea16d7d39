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

} // namespace vireloup::testing
