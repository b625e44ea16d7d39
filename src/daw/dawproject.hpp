#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of a DAWproject file (.dawproject: a ZIP holding
// project.xml), or why it cannot be read soundly.
std::expected<std::vector<FxReference>, std::string> read_dawproject_references(std::string_view file_bytes);

} // namespace vireloup
