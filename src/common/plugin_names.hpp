#pragma once

#include "common/ordered_map.hpp"

#include <set>
#include <string>

namespace vireloup {

// Plug-in names are UTF-8 texts compared exactly (case-sensitive). The set is
// kept sorted by bytes, which is code point order, so output is deterministic.
using PluginNameSet = std::set<std::string>;

// Project path (as listed) -> names found in that project, in analysis order.
using AnalyzedPlugins = OrderedMap<std::string, PluginNameSet>;

} // namespace vireloup
