#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of a Studio One song (.song: a ZIP of XML files),
// or why it cannot be read soundly.
std::expected<std::vector<FxReference>, std::string>
read_studio_one_song_references(std::string_view file_bytes);

} // namespace vireloup
