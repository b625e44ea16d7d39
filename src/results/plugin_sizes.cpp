/*
 * Measures what plug-ins take on disk and when projects were last changed. Sizes come from one
 * status call for a plain file or a walk for a folder; times are gathered once into a map by
 * project path, from which set_last_used then fills the rows without touching the disk. What
 * cannot be measured is left out of the maps, so a missing key means unknown and not zero.
 */
#include "results/plugin_sizes.hpp"

#include "common/folder_access.hpp"
#include "common/folder_walk.hpp"
#include "results/file_facts.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace vireloup {

std::optional<std::uint64_t> plugin_size(const std::string& path, const std::stop_token& stop,
                                         std::size_t entry_limit)
{
    // The working folder, which takes any path (an opened "." takes names
    // below it only on Windows).
    const std::unique_ptr<OpenFolder> here = native_folder_access()();
    if (!here) {
        return std::nullopt;
    }
    const std::optional<EntryStatus> top = here->status(path, true);
    if (!top) {
        return std::nullopt;
    }
    if (top->type == EntryType::file) {
        return top->size;
    }
    if (top->type != EntryType::folder) {
        return std::nullopt;
    }
    // Device and node of the files counted so far, by which further hard links to them are
    // recognised.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::uint64_t total = 0;
    std::size_t entries = 0;
    bool complete = true;
    const std::string prefix = path.ends_with('/') ? path : path + '/';
    const bool walked = walk_folder(
        path,
        [&](const WalkEntry& entry) {
            // Folders and links count towards the limit too. With a limit of 2 the third entry
            // stops the walk, and the flag turns the partial sum into no result.
            if (++entries > entry_limit) {
                complete = false;
                return WalkStep::stop;
            }
            if (entry.type() != EntryType::file) {
                return WalkStep::go_on;
            }
            std::optional<FileFacts> facts = file_facts(prefix + entry.relative_path());
            if (!facts) {
                // Too long a path for the system's call: the walk's own look.
                const std::optional<EntryStatus> status = entry.status(false);
                if (!status || status->type != EntryType::file) {
                    return WalkStep::go_on;
                }
                // Node 0 makes the test below count the file without looking for other names of
                // it.
                facts = FileFacts{true, status->size, 0, 0};
            }
            if (!facts->regular) {
                return WalkStep::go_on;
            }
            // Files without an identity must skip the set: they would share the pair 0, 0 and just
            // the first would be counted.
            if (facts->node == 0 || seen.emplace(facts->device, facts->node).second) {
                total += facts->size;
            }
            return WalkStep::go_on;
        },
        stop);
    // A stop request also discards the sum, as it may have cut the walk short.
    if (!walked || !complete || stop.stop_requested()) {
        return std::nullopt;
    }
    return total;
}

ProjectTimes project_times(const std::vector<ResultRow>& rows, const std::stop_token& stop)
{
    ProjectTimes times;
    // Also remembers projects without a readable time, so that they are not asked for again.
    std::set<std::string> asked;
    for (const ResultRow& row : rows) {
        for (const RowUse& use : row.uses) {
            if (stop.stop_requested()) {
                // A stop gives the times found so far, not an empty map.
                return times;
            }
            if (!asked.insert(use.project).second) {
                continue;
            }
            if (const auto time = modified_time(use.project)) {
                times.emplace(use.project, *time);
            }
        }
    }
    return times;
}

UsageFacts measure_usage_facts(const PluginUsage& usage, const std::stop_token& stop)
{
    UsageFacts facts;
    for (const InstalledPluginUsage& plugin : usage.plugins) {
        if (const auto size = plugin_size(plugin.plugin.path, stop)) {
            facts.sizes.emplace(plugin.plugin.path, *size);
        }
    }
    // Uses, elsewhere-installed and missing plug-ins can name the same project; the lookup avoids
    // reading a time that is already stored.
    const auto add_time = [&](const std::string& project) {
        if (!facts.project_times.contains(project)) {
            if (const auto time = modified_time(project)) {
                facts.project_times.emplace(project, *time);
            }
        }
    };
    for (const InstalledPluginUsage& plugin : usage.plugins) {
        for (const PluginUse& use : plugin.used_by) {
            add_time(use.project);
        }
    }
    for (const auto& plugin : usage.installed_elsewhere) {
        for (const ProjectLines& group : plugin.needed_by) {
            add_time(group.project);
        }
    }
    for (const auto& plugin : usage.missing) {
        for (const ProjectLines& group : plugin.needed_by) {
            add_time(group.project);
        }
    }
    return facts;
}

void set_last_used(std::vector<ResultRow>& rows, const ProjectTimes& times)
{
    for (ResultRow& row : rows) {
        // Clears an earlier value, so that a row none of whose projects has a time ends as
        // unknown.
        row.last_used.reset();
        for (const RowUse& use : row.uses) {
            if (const auto found = times.find(use.project); found != times.end()) {
                // The first time found stands in for the unset value: 100, 300, 200 give 100, then
                // 300, then 300.
                row.last_used = std::max(row.last_used.value_or(found->second), found->second);
            }
        }
    }
}

} // namespace vireloup
