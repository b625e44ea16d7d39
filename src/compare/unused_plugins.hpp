#pragma once

#include "common/plugin_names.hpp"
#include "inventory/plugin_inventory.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

struct UnusedPlugin {
    std::string name;
    std::string file;
    std::string path;
    friend bool operator==(const UnusedPlugin&, const UnusedPlugin&) = default;
};

// Every name of every project, once.
PluginNameSet extract_plugin_names_from_analyzed(const AnalyzedPlugins& analyzed_plugins);

// Lower-cased (full Unicode mapping), then only a-z and 0-9 kept.
std::string normalize_plugin_name(std::string_view name);

// The inventory entries that no used name matches after normalisation, sorted
// stably by the lower-cased name.
std::vector<UnusedPlugin> find_unused_plugins(const PluginNameSet& used_plugins,
                                              const PluginInventory& available_plugins);

} // namespace vireloup
