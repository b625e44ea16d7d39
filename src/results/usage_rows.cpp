#include "results/usage_rows.hpp"

#include "common/unicode_text.hpp"
#include "compare/unused_plugins.hpp"
#include "inventory/plugin_stem.hpp"
#include "project/fx_description.hpp"

#include <string_view>
#include <unordered_map>

namespace vireloup {

namespace {

std::string vendor_of(std::string_view description)
{
    const FxDescriptionParts parts = split_fx_description(description, description.starts_with("AU"));
    return parts.vendor ? std::string(*parts.vendor) : std::string();
}

std::string name_of(std::string_view description)
{
    const FxDescriptionParts parts = split_fx_description(description, description.starts_with("AU"));
    return parts.name ? std::string(*parts.name) : std::string();
}

// Cache key (letters' case ignored) -> the first cached file of that key
// that lists a plug-in.
std::unordered_map<std::string, const CachedFile*> files_by_key(const PluginCache& cache)
{
    std::unordered_map<std::string, const CachedFile*> files;
    for (const CachedFile& file : cache.files) {
        if (!file.plugins.empty()) {
            files.emplace(to_lower_full(file.key), &file);
        }
    }
    return files;
}

const CachedFile* cached_file(const std::unordered_map<std::string, const CachedFile*>& files,
                              std::string_view key)
{
    const auto found = files.find(to_lower_full(key));
    return found == files.end() ? nullptr : found->second;
}

// Project -> line -> its FX reference, for the shells' rows.
using ReferencesByLine =
    std::unordered_map<std::string_view, std::unordered_map<std::size_t, const FxReference*>>;

ReferencesByLine references_by_line(std::span<const ProjectReferences> projects)
{
    ReferencesByLine lines;
    for (const ProjectReferences& project : projects) {
        auto& by_line = lines[project.project];
        for (const FxReference& reference : project.references) {
            by_line.emplace(reference.line, &reference);
        }
    }
    return lines;
}

// Whether the line loads this plug-in of a shell: by the shell's ID, the
// plug-in's IDs, else its name (letters' case ignored).
bool loads(const FxReference& reference, const CachedPlugin& plugin)
{
    if (reference.shell_id && plugin.shell_id) {
        return *reference.shell_id == *plugin.shell_id;
    }
    if (reference.vst3_guid && plugin.vst3_guid) {
        return *reference.vst3_guid == *plugin.vst3_guid;
    }
    if (reference.clap_id && plugin.clap_id) {
        return *reference.clap_id == *plugin.clap_id;
    }
    if (reference.unique_id && plugin.unique_id && !reference.shell_id) {
        return *reference.unique_id == *plugin.unique_id;
    }
    const std::string name = reference.description ? name_of(*reference.description) : std::string();
    return !name.empty() && to_lower_full(name) == to_lower_full(name_of(plugin.display_name));
}

// Names the row after its cache entry: the plug-in's name for a file of
// one (or of several with one name), else the list of what the shell holds.
void name_from_cache(ResultRow& row, const CachedFile& file, const ReferencesByLine& lines)
{
    row.vendor = vendor_of(file.plugins.front().display_name);
    const std::string first = name_of(file.plugins.front().display_name);
    bool one_name = true;
    for (const CachedPlugin& plugin : file.plugins) {
        one_name = one_name && to_lower_full(name_of(plugin.display_name)) == to_lower_full(first);
    }
    if (one_name) {
        if (!first.empty()) {
            row.name = first;
        }
        return;
    }
    row.shell.reserve(file.plugins.size());
    for (const CachedPlugin& plugin : file.plugins) {
        row.shell.push_back({plugin.display_name, 0});
    }
    for (const RowUse& use : row.uses) {
        const auto project = lines.find(use.project);
        if (project == lines.end()) {
            continue;
        }
        const auto line = project->second.find(use.line);
        if (line == project->second.end()) {
            continue;
        }
        for (std::size_t i = 0; i < file.plugins.size(); ++i) {
            if (loads(*line->second, file.plugins[i])) {
                ++row.shell[i].loads;
                break;
            }
        }
    }
}

// "vst3" for "X.vst3", "vst2" for ".dll", ".so" and ".vst".
std::string format_of_file(std::string_view file)
{
    const std::string lower = to_lower_full(file);
    for (const auto& [extension, format] : {std::pair{".vst3", "vst3"}, std::pair{".clap", "clap"},
                                            std::pair{".lv2", "lv2"}, std::pair{".component", "au"}}) {
        if (lower.ends_with(extension)) {
            return format;
        }
    }
    return "vst2";
}

// A row of a plug-in that no listed folder holds: named by its line's
// description, or by the file's stem when the line has none.
ResultRow needed_row(RowStatus status, const std::string& description, const std::string& format,
                     const std::string& file, const std::vector<ProjectLines>& needed_by)
{
    ResultRow row;
    row.status = status;
    row.name = name_of(description);
    if (row.name.empty()) {
        row.name = plugin_stem(file);
    }
    row.format = format;
    row.vendor = vendor_of(description);
    row.file = file;
    for (const ProjectLines& group : needed_by) {
        for (const std::size_t line : group.lines) {
            row.uses.push_back({group.project, line, std::nullopt});
        }
    }
    finish_row(row);
    return row;
}

} // namespace

std::vector<ResultRow> rows_from_usage(const PluginUsage& usage, const PluginCache& cache,
                                       std::span<const ProjectReferences> projects)
{
    const auto files = files_by_key(cache);
    const ReferencesByLine lines = references_by_line(projects);
    std::vector<ResultRow> rows;
    rows.reserve(usage.plugins.size() + usage.missing.size());
    for (const InstalledPluginUsage& entry : usage.plugins) {
        ResultRow row;
        row.status = entry.used() ? RowStatus::Used : RowStatus::Unused;
        row.name = plugin_stem(entry.plugin.file);
        row.format = std::string(plugin_format_name(entry.plugin.format));
        row.path = entry.plugin.path;
        row.file = entry.plugin.file;
        for (const PluginUse& use : entry.used_by) {
            row.uses.push_back({use.project, use.line, use.rule});
        }
        if (const CachedFile* file = cached_file(files, mangle_cache_key(entry.plugin.file))) {
            name_from_cache(row, *file, lines);
        }
        finish_row(row);
        rows.push_back(std::move(row));
    }
    for (const InstalledElsewhere& elsewhere : usage.installed_elsewhere) {
        ResultRow row = needed_row(RowStatus::Elsewhere, elsewhere.description, elsewhere.format,
                                   elsewhere.cache_key.empty() ? elsewhere.file : elsewhere.cache_key,
                                   elsewhere.needed_by);
        if (const CachedFile* file = cached_file(files, elsewhere.cache_key); row.vendor.empty() && file) {
            row.vendor = vendor_of(file->plugins.front().display_name);
            finish_row(row);
        }
        rows.push_back(std::move(row));
    }
    for (const MissingPlugin& missing : usage.missing) {
        rows.push_back(needed_row(RowStatus::Missing, missing.description, missing.format, missing.target,
                                  missing.needed_by));
    }
    return rows;
}

std::unordered_map<std::string, std::string> installed_vendors(const PluginUsage& usage,
                                                               const PluginCache& cache)
{
    const auto files = files_by_key(cache);
    std::unordered_map<std::string, std::string> vendors;
    for (const InstalledPluginUsage& entry : usage.plugins) {
        if (const CachedFile* file = cached_file(files, mangle_cache_key(entry.plugin.file))) {
            if (std::string vendor = vendor_of(file->plugins.front().display_name); !vendor.empty()) {
                vendors.emplace(entry.plugin.path, std::move(vendor));
            }
        }
    }
    return vendors;
}

std::vector<ResultRow> rows_from_names(const PluginInventory& inventory, const AnalyzedPlugins& analyzed)
{
    // Normalised name -> the projects that name it, in analysis order.
    std::unordered_map<std::string, std::vector<const std::string*>> projects_by_name;
    for (const auto& [project, names] : analyzed) {
        for (const std::string& name : names) {
            auto& projects = projects_by_name[normalize_plugin_name(name)];
            if (projects.empty() || projects.back() != &project) {
                projects.push_back(&project);
            }
        }
    }
    std::vector<ResultRow> rows;
    rows.reserve(inventory.size());
    for (const auto& [stem, info] : inventory) {
        ResultRow row;
        row.name = stem;
        row.format = format_of_file(info.file);
        row.path = info.path;
        row.file = info.file;
        if (const auto found = projects_by_name.find(normalize_plugin_name(stem));
            found != projects_by_name.end()) {
            for (const std::string* project : found->second) {
                row.uses.push_back({*project, 0, std::nullopt});
            }
        }
        row.status = row.uses.empty() ? RowStatus::Unused : RowStatus::Used;
        finish_row(row);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace vireloup
