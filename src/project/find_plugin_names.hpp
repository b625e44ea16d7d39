#pragma once

#include "common/plugin_names.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// The plug-in names found in already cleaned project text.
PluginNameSet find_plugin_names(std::string_view text);

// The same for text read piece by piece (read_project_pieces): adds the
// names found in `text` to `names` and returns how much of it is done with.
// The rest is to be given again, followed by the text after it; all of it
// is done with when `at_end` (no text follows).
std::size_t find_plugin_names_in_piece(std::string_view text, bool at_end, PluginNameSet& names);

// The name the same rule reads from one FX description ("VST3: Tide EQ 3
// (Northfield Audio)" -> "Tide EQ 3"); none where a project line with this
// description would give none ("VST: SPAN (Voxengo) (8ch)").
std::optional<std::string> plugin_name_of_description(std::string_view description);

} // namespace vireloup
