#include "results/run_rows.hpp"

#include "reaper/fx_folders_file.hpp"
#include "results/fx_folder_marks.hpp"
#include "results/usage_rows.hpp"

namespace vireloup {

namespace {

std::vector<ResultRow> marked(std::vector<ResultRow> rows, const std::string& resource_folder)
{
    if (const auto items = read_fx_folders(resource_folder)) {
        mark_fx_folders(rows, *items);
    }
    return rows;
}

} // namespace

std::vector<ResultRow> usage_run_rows(const PluginUsage& usage, const PluginCache& cache,
                                      std::span<const ProjectReferences> projects,
                                      const std::string& resource_folder)
{
    return marked(rows_from_usage(usage, cache, projects), resource_folder);
}

std::vector<ResultRow> names_run_rows(const PluginInventory& inventory, const AnalyzedPlugins& analyzed,
                                      const std::string& resource_folder)
{
    return marked(rows_from_names(inventory, analyzed), resource_folder);
}

} // namespace vireloup
