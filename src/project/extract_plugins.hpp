#pragma once

#include "common/plugin_names.hpp"
#include "project/clean_project_text.hpp"
#include "project/find_plugin_names.hpp"

#include <expected>
#include <string>

namespace vireloup {

// Reads one Reaper project and returns the names of the VST-family plug-ins it
// references (possibly none), or the system's description of why the file
// could not be read.
std::expected<PluginNameSet, std::string> extract_plugins(const std::string& rpp_file);

// Its two stages, clean_project_text and find_plugin_names, have headers of
// their own (included above) so that they build without <expected>.

} // namespace vireloup
