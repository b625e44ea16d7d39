#include "compare/usage_report.hpp"

#include "common/unicode_text.hpp"
#include "inventory/plugin_stem.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace vireloup {

namespace {

void add_line(std::vector<ProjectLines>& groups, const std::string& project, std::size_t line)
{
    // Uses come in project order: a project's lines are consecutive.
    if (groups.empty() || groups.back().project != project) {
        groups.push_back({project, {line}});
    } else {
        groups.back().lines.push_back(line);
    }
}

} // namespace

std::string project_lines_text(const ProjectLines& group)
{
    // Another DAW's project has no lines (0): it is named alone.
    if (std::ranges::all_of(group.lines, [](std::size_t line) { return line == 0; })) {
        return group.project;
    }
    std::string text = group.project + (group.lines.size() == 1 ? " (line " : " (lines ");
    for (std::size_t i = 0; i < group.lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(group.lines[i]);
    }
    return text + ")";
}

std::vector<const InstalledPluginUsage*> plugins_by_name(const PluginUsage& usage)
{
    struct Entry {
        std::string name;
        const InstalledPluginUsage* plugin;
    };
    std::vector<Entry> entries;
    entries.reserve(usage.plugins.size());
    for (const auto& plugin : usage.plugins) {
        entries.push_back({to_lower_full(plugin_stem(plugin.plugin.file)), &plugin});
    }
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        return std::tie(a.name, a.plugin->plugin.path) < std::tie(b.name, b.plugin->plugin.path);
    });
    std::vector<const InstalledPluginUsage*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) {
        sorted.push_back(entry.plugin);
    }
    return sorted;
}

std::vector<ProjectLines> lines_by_project(const std::vector<PluginUse>& uses)
{
    std::vector<ProjectLines> groups;
    for (const auto& use : uses) {
        add_line(groups, use.project, use.line);
    }
    return groups;
}

UsageSummary summarize_usage(const PluginUsage& usage)
{
    UsageSummary summary;
    summary.installed = usage.plugins.size();
    for (const InstalledPluginUsage* plugin : plugins_by_name(usage)) {
        if (plugin->used()) {
            ++summary.used;
        } else {
            summary.unused.push_back(
                {plugin_stem(plugin->plugin.file), plugin->plugin.file, plugin->plugin.path});
        }
    }
    return summary;
}

std::string cache_source_text(const CacheSource& cache)
{
    const std::string alone = " (IDs come from the plug-in files alone)";
    if (cache.resource_folder.empty()) {
        return "Reaper cache: none found" + alone;
    }
    if (cache.cache_files == 0) {
        return "Reaper cache: none in " + cache.resource_folder + alone;
    }
    std::string text = "Reaper cache: " + cache.resource_folder + " (" + std::to_string(cache.plugin_files) +
                       (cache.plugin_files == 1 ? " plug-in file" : " plug-in files");
    if (cache.audio_units > 0) {
        text += ", " + std::to_string(cache.audio_units) +
                (cache.audio_units == 1 ? " Audio Unit" : " Audio Units");
    }
    return text + ")";
}

ReportAdditions usage_report_additions(const PluginUsage& usage)
{
    ReportSection used_section{"PLUGINS USED BY YOUR PROJECTS", {}};
    for (const InstalledPluginUsage* plugin : plugins_by_name(usage)) {
        if (!plugin->used()) {
            continue;
        }
        ReportItem item{plugin_stem(plugin->plugin.file),
                        {"File: " + plugin->plugin.file, "Path: " + plugin->plugin.path}};
        for (const auto& group : lines_by_project(plugin->used_by)) {
            item.details.push_back("Used by: " + project_lines_text(group));
        }
        used_section.items.push_back(std::move(item));
    }
    ReportSection elsewhere_section{"PLUGINS YOUR PROJECTS USE FROM OTHER FOLDERS", {}};
    for (const auto& plugin : usage.installed_elsewhere) {
        ReportItem item{plugin.description.empty() ? plugin.file : plugin.description,
                        {"File: " + plugin.file, "In Reaper's cache as: " + plugin.cache_key}};
        for (const auto& group : plugin.needed_by) {
            item.details.push_back("Used by: " + project_lines_text(group));
        }
        elsewhere_section.items.push_back(std::move(item));
    }
    ReportSection missing_section{"PLUGINS YOUR PROJECTS NEED THAT THESE FOLDERS DO NOT HOLD", {}};
    for (const auto& plugin : usage.missing) {
        ReportItem item{plugin.description.empty() ? plugin.target : plugin.description,
                        {"File: " + plugin.target}};
        for (const auto& group : plugin.needed_by) {
            item.details.push_back("Needed by: " + project_lines_text(group));
        }
        missing_section.items.push_back(std::move(item));
    }
    return {"by plug-in file and ID",
            {cache_source_text(usage.cache)},
            {std::move(used_section), std::move(elsewhere_section), std::move(missing_section)}};
}

std::string usage_results_text(const PluginUsage& usage, const UsageSummary& summary,
                               const std::string& report_path)
{
    return results_text(summary.installed, summary.used, summary.unused.size(), report_path,
                        usage.missing.size(), usage.installed_elsewhere.size());
}

std::expected<void, std::string> export_usage_report(const PluginUsage& usage, const UsageSummary& summary,
                                                     const std::string& output_file, const Clock& clock,
                                                     LineEnding line_ending)
{
    return export_unused_plugins_report(summary.unused, output_file, summary.used, summary.installed, clock,
                                        line_ending, usage_report_additions(usage));
}

} // namespace vireloup
