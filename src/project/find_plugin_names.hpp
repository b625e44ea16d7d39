#pragma once

#include "common/plugin_names.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// The plug-in names found in already cleaned project text.
PluginNameSet find_plugin_names(std::string_view text);

// The name the same rule reads from one FX description ("VST3: Tide EQ 3
// (Northfield Audio)" -> "Tide EQ 3"); none where a project line with this
// description would give none ("VST: SPAN (Voxengo) (8ch)").
std::optional<std::string> plugin_name_of_description(std::string_view description);

} // namespace vireloup
