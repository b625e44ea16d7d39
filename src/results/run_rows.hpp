#pragma once

#include "common/plugin_names.hpp"
#include "compare/identity_match.hpp"
#include "inventory/plugin_inventory.hpp"
#include "reaper/plugin_cache.hpp"
#include "results/result_row.hpp"

#include <span>
#include <string>
#include <vector>

namespace vireloup {

// The rows of a finished run as the results view shows them: those of
// rows_from_usage (files mode) or rows_from_names (names mode), marked with
// the FX folders of the Reaper resource folder's reaper-fxfolders.ini ("" or
// a folder without one: no marks; a file that cannot be read is passed over,
// its marks being a hint, never a reason to stop).
std::vector<ResultRow> usage_run_rows(const PluginUsage& usage, const PluginCache& cache,
                                      std::span<const ProjectReferences> projects,
                                      const std::string& resource_folder);

std::vector<ResultRow> names_run_rows(const PluginInventory& inventory, const AnalyzedPlugins& analyzed,
                                      const std::string& resource_folder);

} // namespace vireloup
