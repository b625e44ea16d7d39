#include "cli/commands.hpp"
#include "cli/parallel_reads.hpp"
#include "cli/project_arguments.hpp"
#include "cli/report_options.hpp"
#include "cli/standard_output.hpp"
#include "common/local_time.hpp"
#include "common/path_text.hpp"
#include "compare/identity_match.hpp"
#include "compare/usage_file.hpp"
#include "compare/usage_report.hpp"
#include "daw/daw_project.hpp"
#include "inventory/all_formats_scan.hpp"
#include "inventory/distinct_paths.hpp"
#include "project/read_fx_references.hpp"
#include "reaper/existing_resource_folder.hpp"
#include "reaper/plugin_cache.hpp"
#include "results/plugin_sizes.hpp"
#include "results/usage_rows.hpp"

#include <cerrno>
#include <expected>
#include <iostream>
#include <optional>
#include <unordered_set>

namespace vireloup::cli {

namespace {

// Every project read and matched, two at a time, in the order given (a
// path given twice counts once); each project's references are let go once
// matched. Each unreadable project is named on standard error and clears
// all_read.
std::vector<ProjectMatch> match_projects(const std::vector<std::string>& paths, const PluginMatcher& matcher,
                                         bool& all_read)
{
    std::vector<bool> repeated(paths.size(), false);
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        repeated[i] = !seen.insert(paths[i]).second;
    }
    std::vector<std::optional<ProjectMatch>> matches(paths.size());
    std::vector<std::string> errors(paths.size());
    for_each_index_in_parallel(paths.size(), 2, [&](std::size_t i) {
        if (daw_project_format(paths[i])) {
            // Another DAW's project: its references are few and read whole.
            auto references = read_daw_project_references(paths[i]);
            if (!references) {
                errors[i] = std::move(references.error());
            } else if (!repeated[i]) {
                matches[i] = matcher.match_project(paths[i], *references);
            }
            return;
        }
        // Each reference is matched as it is read; none is kept but the missing ones.
        ProjectMatch found;
        const auto read = for_each_fx_reference_in_file(paths[i], [&](FxReference& reference) {
            if (!repeated[i]) {
                matcher.match_reference(paths[i], reference, found);
            }
        });
        if (!read) {
            errors[i] = read.error();
        } else if (!repeated[i]) {
            matches[i] = std::move(found);
        }
    });

    std::vector<ProjectMatch> read;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (matches[i]) {
            read.push_back(std::move(*matches[i]));
        } else if (!repeated[i] || !errors[i].empty()) {
            all_read = false;
            std::cerr << "vireloup-cli: Error reading " << paths[i] << ":\n" << errors[i] << '\n';
        }
    }
    return read;
}

// The cache of the folder given, else of Reaper's default resource folder
// when there is one (said on standard error), else none. Nothing when the
// folder given cannot be read: a report without its IDs would mislead. A
// cache file that cannot be read is named on standard error; the others
// serve. `folder` gets the resource folder taken ("" when none).
std::optional<PluginCache> cache_for(const ReportOptions& options, std::string& folder)
{
    folder = options.reaper_config;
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
    for (const std::string& failure : cache->unread_files) {
        std::cerr << "vireloup-cli: Unable to read Reaper's plug-in cache:\n" << failure << '\n';
    }
    return std::move(*cache);
}

} // namespace

int write_usage_report(const ReportOptions& options)
{
    std::string resource_folder;
    const std::optional<PluginCache> cache = cache_for(options, resource_folder);
    if (!cache) {
        return exit_failure;
    }
    // Track templates and FX chains below a folder count too: what they load is kept material.
    const ExpandedProjects expanded = expand_project_arguments(options.projects, true);
    for (const std::string& folder : expanded.unlistable_folders) {
        std::cerr << "vireloup-cli: Error listing " << folder << ": the folder cannot be listed\n";
    }
    const std::vector<InstalledPlugin> installed =
        distinct_installed_paths(scan_all_formats(options.folders));
    const PluginMatcher matcher(installed, *cache, {.ignore_offline = options.ignore_offline});
    bool all_read = true;
    const PluginUsage usage = matcher.usage(match_projects(expanded.paths, matcher, all_read));
    const UsageSummary summary = summarize_usage(usage);

    // "-" stands for standard output, as usual on a command line.
    const std::string destination = options.output == "-" ? "/dev/stdout" : options.output;
    if (const auto written = export_usage_report(usage, summary, destination, SystemClock{}); !written) {
        std::cerr << "vireloup-cli: Unable to write output file:\n" << written.error() << '\n';
        return exit_failure;
    }
    if (!options.usage.empty()) {
        UsageFacts facts = measure_usage_facts(usage);
        facts.vendors = installed_vendors(usage, *cache);
        // What `hold --unused` needs to know of the folders Reaper's scan reads.
        UsageRun run;
        for (const std::string& folder : options.folders) {
            run.plugin_folders.push_back(absolute_path(folder));
        }
        run.resource_folder = resource_folder.empty() ? std::string() : absolute_path(resource_folder);
        if (const auto written = write_usage_file(usage, options.usage, &facts, &run); !written) {
            std::cerr << "vireloup-cli: Unable to write the usage file:\n" << written.error() << '\n';
            return exit_failure;
        }
    }
    errno = 0;
    std::cout << usage_results_text(usage, summary, options.output) << '\n';
    // As in the names mode: the plug-ins of a project that could not be
    // listed or read are missing from "used", so this is no success; nor is
    // a cache file left unread, whose IDs were missing from the matching.
    return finish_standard_output() && expanded.unlistable_folders.empty() && all_read &&
                   cache->unread_files.empty()
               ? exit_ok
               : exit_failure;
}

} // namespace vireloup::cli
