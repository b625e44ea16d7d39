#pragma once

#include "common/plugin_names.hpp"
#include "compare/identity_match.hpp"
#include "inventory/plugin_inventory.hpp"
#include "reaper/plugin_cache.hpp"
#include "results/result_row.hpp"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vireloup {

// The files mode's rows: one per installed entry (in the usage's order),
// then one per plug-in installed elsewhere (its file: the cache's key), then
// one per missing plug-in. The vendor comes from Reaper's cache for
// installed entries (the first plug-in of the entry's cache key), from the
// projects' descriptions for missing ones.
//
// An installed entry is named as Reaper's cache names the plug-in in it
// ("Pro-Q 3" for ProQ3_x64_.dll), without its vendor; an entry the cache
// does not know keeps its file's stem. A file of several plug-ins (a shell)
// keeps its stem and lists them in `shell`, each with how many of the
// row's uses load it, as told by the projects' lines in `projects` (the
// shell ID, the plug-in's ID, else its name in the line's description).
std::vector<ResultRow> rows_from_usage(const PluginUsage& usage, const PluginCache& cache,
                                       std::span<const ProjectReferences> projects = {});

// Each installed entry's vendor as its row has it (Reaper's cache), by path;
// entries of no known vendor are left out.
std::unordered_map<std::string, std::string> installed_vendors(const PluginUsage& usage,
                                                               const PluginCache& cache);

// The names mode's rows: one per inventory entry, used when a project's
// plug-in name matches its name after normalisation (as the report decides),
// with the projects that name it.
std::vector<ResultRow> rows_from_names(const PluginInventory& inventory, const AnalyzedPlugins& analyzed);

} // namespace vireloup
