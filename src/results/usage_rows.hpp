#pragma once

#include "common/plugin_names.hpp"
#include "compare/identity_match.hpp"
#include "inventory/plugin_inventory.hpp"
#include "reaper/plugin_cache.hpp"
#include "results/result_row.hpp"

#include <vector>

namespace vireloup {

// The files mode's rows: one per installed entry (in the usage's order),
// then one per plug-in installed elsewhere (its file: the cache's key), then
// one per missing plug-in. The vendor comes from Reaper's cache for
// installed entries (the first plug-in of the entry's cache key), from the
// projects' descriptions for missing ones.
std::vector<ResultRow> rows_from_usage(const PluginUsage& usage, const PluginCache& cache);

// The names mode's rows: one per inventory entry, used when a project's
// plug-in name matches its name after normalisation (as the report decides),
// with the projects that name it.
std::vector<ResultRow> rows_from_names(const PluginInventory& inventory, const AnalyzedPlugins& analyzed);

} // namespace vireloup
