#pragma once

#include "common/plugin_names.hpp"

#include <expected>
#include <string>
#include <vector>

namespace vireloup::cli {

// What reading one project gave: its names, or the description of the failure.
struct ProjectResult {
    std::string path; // exactly as given
    std::expected<PluginNameSet, std::string> names;
};

// Reads every project with extract_plugins, up to `threads` of them at the
// same time. The results come in the order of `paths`, one per path (a path
// given twice is read twice).
std::vector<ProjectResult> analyze_projects(const std::vector<std::string>& paths, unsigned threads = 2);

// The projects that were read, in order, as the window keeps its analysis
// results (a path given twice keeps its first position).
AnalyzedPlugins analyzed_plugins_of(const std::vector<ProjectResult>& results);

} // namespace vireloup::cli
