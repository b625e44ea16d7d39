#include "compare/unused_plugins.hpp"

#include "common/unicode_text.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

namespace vireloup {

PluginNameSet extract_plugin_names_from_analyzed(const AnalyzedPlugins& analyzed_plugins)
{
    PluginNameSet used;
    for (const auto& [project, names] : analyzed_plugins) {
        used.insert(names.begin(), names.end());
    }
    return used;
}

std::string normalize_plugin_name(std::string_view name)
{
    std::string lowered = to_lower_full(name);
    std::erase_if(lowered, [](char c) { return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')); });
    return lowered;
}

std::vector<UnusedPlugin> find_unused_plugins(const PluginNameSet& used_plugins,
                                              const PluginInventory& available_plugins)
{
    std::unordered_set<std::string> used_normalized;
    used_normalized.reserve(used_plugins.size());
    for (const auto& name : used_plugins) {
        used_normalized.insert(normalize_plugin_name(name));
    }

    struct Entry {
        std::string sort_key;
        UnusedPlugin plugin;
    };
    std::vector<Entry> entries;
    for (const auto& [name, info] : available_plugins) {
        if (!used_normalized.contains(normalize_plugin_name(name))) {
            entries.push_back({to_lower_full(name), {name, info.file, info.path}});
        }
    }
    // Byte order of UTF-8 is code point order; equal keys keep inventory order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sort_key < b.sort_key; });

    std::vector<UnusedPlugin> unused;
    unused.reserve(entries.size());
    for (auto& entry : entries) {
        unused.push_back(std::move(entry.plugin));
    }
    return unused;
}

} // namespace vireloup
