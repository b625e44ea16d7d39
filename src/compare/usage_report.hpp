#pragma once

#include "common/local_time.hpp"
#include "common/platform.hpp"
#include "compare/identity_match.hpp"
#include "compare/report.hpp"
#include "compare/unused_plugins.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace vireloup {

// The report's view of a usage: installed plug-ins counted by path (each
// copy and each format of a plug-in on its own, as a user removes them).
struct UsageSummary {
    std::size_t installed = 0;
    std::size_t used = 0;
    std::vector<UnusedPlugin> unused; // every unused path, by name (lower-cased), then path
};

UsageSummary summarize_usage(const PluginUsage& usage);

// Every installed plug-in, sorted by name (lower-cased), then by path, so
// that the order does not hang on the order of a folder's listing.
std::vector<const InstalledPluginUsage*> plugins_by_name(const PluginUsage& usage);

// The uses of one installed plug-in, grouped by project.
std::vector<ProjectLines> lines_by_project(const std::vector<PluginUse>& uses);

// "song.rpp (line 12)", "song.rpp (lines 3, 40)".
std::string project_lines_text(const ProjectLines& group);

// "Reaper cache: FOLDER (N plug-in files)", or that none was read.
std::string cache_source_text(const CacheSource& cache);

// What the report adds in this mode: the cache read, after the matching line;
// the used plug-ins with the projects that load them, those used from other
// folders, and the missing ones.
ReportAdditions usage_report_additions(const PluginUsage& usage);

// The results text with the counts of plug-ins used from other folders and
// of missing ones.
std::string usage_results_text(const PluginUsage& usage, const UsageSummary& summary,
                               const std::string& report_path);

std::expected<void, std::string>
export_usage_report(const PluginUsage& usage, const UsageSummary& summary, const std::string& output_file,
                    const Clock& clock, LineEnding line_ending = native_line_ending(host_platform()));

} // namespace vireloup
