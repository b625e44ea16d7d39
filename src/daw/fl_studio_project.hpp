#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of an FL Studio project (.flp: an event stream in
// FLhd and FLdt chunks), or why it cannot be read soundly.
std::expected<std::vector<FxReference>, std::string>
read_fl_studio_project_references(std::string_view file_bytes);

} // namespace vireloup
