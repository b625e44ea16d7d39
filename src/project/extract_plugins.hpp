#pragma once

#include "common/plugin_names.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace vireloup {

// Reads one Reaper project and returns the names of the VST-family plug-ins it
// references (possibly none), or the system's description of why the file
// could not be read.
std::expected<PluginNameSet, std::string> extract_plugins(const std::string& rpp_file);

// Turns raw file bytes into project text in place: ill-formed UTF-8 dropped,
// CR LF and lone CR turned into LF. Only ever shrinks the buffer.
void clean_project_text(std::string& bytes);

// The plug-in names found in already cleaned project text.
PluginNameSet find_plugin_names(std::string_view text);

} // namespace vireloup
