#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of an Ableton Live set (.als), gzip-compressed or
// plain XML, Live 8 to 12, or why it cannot be read soundly.
std::expected<std::vector<FxReference>, std::string> read_ableton_set_references(std::string_view file_bytes);

} // namespace vireloup
