#pragma once

#include "common/platform.hpp"
#include "inventory/installed_plugin.hpp"

#include <optional>
#include <string>

namespace vireloup {

// The format of the plug-in entry at `path`, by the test the full inventory
// applies to what its walk meets: the entry's name (entry_kind_of) and, for
// a .dll, the PE export test, for a .so, the VST2 shared-object test. A link
// counts by its own name, read through as the walk reads it. Nothing when
// the entry is missing or is no plug-in entry.
std::optional<PluginFormat> plugin_entry_format(const std::string& path, Platform platform = host_platform());

} // namespace vireloup
