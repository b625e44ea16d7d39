#pragma once

#include "inventory/installed_plugin.hpp"

#include <vector>

namespace vireloup {

// The plug-ins with each place on disk once, in their order: an entry whose
// folder is the same folder as an earlier entry's (reached through another
// listed folder, a link to a folder, "." or ".." parts) and whose name is
// the same is dropped. Hard-linked names stay separate entries: each is a
// name Reaper loads from. A folder that cannot be resolved is compared by
// its path as written.
std::vector<InstalledPlugin> distinct_installed_paths(std::vector<InstalledPlugin> plugins);

} // namespace vireloup
