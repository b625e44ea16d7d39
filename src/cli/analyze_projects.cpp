#include "cli/analyze_projects.hpp"

#include "cli/parallel_reads.hpp"
#include "project/extract_plugins.hpp"

namespace vireloup::cli {

std::vector<ProjectResult> analyze_projects(const std::vector<std::string>& paths, unsigned threads)
{
    std::vector<ProjectResult> results(paths.size());
    // Every result goes to the slot of its path, so the order is the order
    // of the arguments.
    for_each_index_in_parallel(paths.size(), threads, [&](std::size_t i) {
        results[i].path = paths[i];
        results[i].names = extract_plugins(paths[i]);
    });
    return results;
}

AnalyzedPlugins analyzed_plugins_of(const std::vector<ProjectResult>& results)
{
    AnalyzedPlugins analyzed;
    for (const auto& result : results) {
        if (result.names && !analyzed.contains(result.path)) {
            analyzed.insert_or_assign(result.path, *result.names);
        }
    }
    return analyzed;
}

} // namespace vireloup::cli
