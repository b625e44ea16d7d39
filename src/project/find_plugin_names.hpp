#pragma once

#include "common/plugin_names.hpp"

#include <string_view>

namespace vireloup {

// The plug-in names found in already cleaned project text.
PluginNameSet find_plugin_names(std::string_view text);

} // namespace vireloup
