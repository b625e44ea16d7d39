#include "cli/commands.hpp"
#include "cli/parallel_reads.hpp"
#include "cli/project_arguments.hpp"
#include "cli/report_options.hpp"
#include "cli/standard_output.hpp"
#include "common/local_time.hpp"
#include "compare/identity_match.hpp"
#include "compare/usage_file.hpp"
#include "compare/usage_report.hpp"
#include "inventory/all_formats_scan.hpp"
#include "project/read_fx_references.hpp"
#include "reaper/existing_resource_folder.hpp"
#include "reaper/plugin_cache.hpp"

#include <cerrno>
#include <expected>
#include <iostream>
#include <optional>
#include <unordered_set>

namespace vireloup::cli {

namespace {

// Every readable project's references, in the order given (a path given
// twice counts once); each unreadable one is named on standard error and
// clears all_read.
std::vector<ProjectReferences> read_references(const std::vector<std::string>& paths, bool& all_read)
{
    std::vector<std::expected<std::vector<FxReference>, std::string>> results(paths.size());
    for_each_index_in_parallel(paths.size(), 2,
                               [&](std::size_t i) { results[i] = read_fx_references(paths[i]); });

    std::vector<ProjectReferences> projects;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!results[i]) {
            all_read = false;
            std::cerr << "vireloup-cli: Error reading " << paths[i] << ":\n" << results[i].error() << '\n';
        } else if (seen.insert(paths[i]).second) {
            projects.push_back({paths[i], std::move(*results[i])});
        }
    }
    return projects;
}

// The cache of the folder given, else of Reaper's default resource folder
// when there is one (said on standard error), else none. Nothing when the
// folder given cannot be read: a report without its IDs would mislead.
std::optional<PluginCache> cache_for(const ReportOptions& options)
{
    std::string folder = options.reaper_config;
    const bool given = !folder.empty();
    if (!given) {
        const auto found = existing_default_resource_folder();
        if (!found) {
            return PluginCache{};
        }
        folder = *found;
        std::cerr << "vireloup-cli: using Reaper's plug-in cache in " << folder << '\n';
    }
    auto cache = read_plugin_cache(folder);
    if (!cache) {
        std::cerr << "vireloup-cli: Unable to read Reaper's plug-in cache:\n" << cache.error() << '\n';
        if (given) {
            return std::nullopt;
        }
        return PluginCache{};
    }
    return std::move(*cache);
}

} // namespace

int write_usage_report(const ReportOptions& options)
{
    const std::optional<PluginCache> cache = cache_for(options);
    if (!cache) {
        return exit_failure;
    }
    // Track templates and FX chains below a folder count too: what they load is kept material.
    const ExpandedProjects expanded = expand_project_arguments(options.projects, true);
    for (const std::string& folder : expanded.unlistable_folders) {
        std::cerr << "vireloup-cli: Error listing " << folder << ": the folder cannot be listed\n";
    }
    bool all_read = true;
    const std::vector<ProjectReferences> projects = read_references(expanded.paths, all_read);
    const std::vector<InstalledPlugin> installed = scan_all_formats(options.folders);
    const PluginUsage usage =
        match_plugin_usage(projects, installed, *cache, {.ignore_offline = options.ignore_offline});
    const UsageSummary summary = summarize_usage(usage);

    // "-" stands for standard output, as usual on a command line.
    const std::string destination = options.output == "-" ? "/dev/stdout" : options.output;
    if (const auto written = export_usage_report(usage, summary, destination, SystemClock{}); !written) {
        std::cerr << "vireloup-cli: Unable to write output file:\n" << written.error() << '\n';
        return exit_failure;
    }
    if (!options.usage.empty()) {
        if (const auto written = write_usage_file(usage, summary, options.usage); !written) {
            std::cerr << "vireloup-cli: Unable to write the usage file:\n" << written.error() << '\n';
            return exit_failure;
        }
    }
    errno = 0;
    std::cout << results_text(summary.installed, summary.used, summary.unused.size(), options.output,
                              summary.missing.size())
              << '\n';
    // As in the names mode: the plug-ins of a project that could not be
    // listed or read are missing from "used", so this is no success.
    return finish_standard_output() && expanded.unlistable_folders.empty() && all_read ? exit_ok
                                                                                       : exit_failure;
}

} // namespace vireloup::cli
