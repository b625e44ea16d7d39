#include "compare/usage_file.hpp"

#include "common/iso_date.hpp"
#include "common/text_file.hpp"
#include "common/unicode_text.hpp"
#include "common/utf8_text.hpp"
#include "inventory/plugin_stem.hpp"
#include "project/fx_description.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vireloup {

namespace {

// One cell: well-formed UTF-8; a text that a spreadsheet would take for a
// formula ("=HYPERLINK(...", "+1", "@SUM", a leading tab or CR) behind a
// "'", the usual guard; quoted where it holds a quote, comma or line break,
// which stays as it is.
std::string csv_field(std::string_view value)
{
    std::string text = well_formed_utf8(value);
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        text.insert(0, 1, '\'');
    }
    if (text.find_first_of("\",\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// "song.rpp (lines 3, 40)", one project a line.
std::string uses_text(const std::vector<ProjectLines>& groups)
{
    std::string text;
    for (const auto& group : groups) {
        if (!text.empty()) {
            text += '\n';
        }
        text += project_lines_text(group);
    }
    return text;
}

void add_row(std::string& text, std::initializer_list<std::string_view> fields)
{
    bool first = true;
    for (const auto field : fields) {
        if (!first) {
            text += ',';
        }
        text += csv_field(field);
        first = false;
    }
    text += "\r\n";
}

nlohmann::ordered_json uses_json(const std::vector<ProjectLines>& groups)
{
    auto array = nlohmann::ordered_json::array();
    for (const auto& group : groups) {
        // Another DAW's project has no lines (0): an empty list.
        std::vector<std::size_t> lines;
        std::ranges::copy_if(group.lines, std::back_inserter(lines),
                             [](std::size_t line) { return line != 0; });
        array.push_back({{"project", escaped_path(group.project)}, {"lines", lines}});
    }
    return array;
}

std::optional<std::uint64_t> size_of(const UsageFacts* facts, const std::string& path)
{
    if (facts != nullptr) {
        if (const auto found = facts->sizes.find(path); found != facts->sizes.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::optional<std::string> last_used_of(const UsageFacts* facts, const std::vector<ProjectLines>& groups)
{
    std::optional<std::int64_t> newest;
    for (const auto& group : groups) {
        if (const auto found = facts->project_times.find(group.project);
            found != facts->project_times.end()) {
            newest = std::max(newest.value_or(found->second), found->second);
        }
    }
    return newest ? std::optional(iso_date(*newest)) : std::nullopt;
}

std::string vendor_of_path(const UsageFacts* facts, const std::string& path)
{
    if (facts != nullptr) {
        if (const auto found = facts->vendors.find(path); found != facts->vendors.end()) {
            return found->second;
        }
    }
    return {};
}

std::string vendor_of_description(std::string_view description)
{
    const FxDescriptionParts parts = split_fx_description(description, description.starts_with("AU"));
    return parts.vendor ? std::string(*parts.vendor) : std::string();
}

// Adds the facts' fields to the row just added (before its line end).
void append_facts(std::string& text, const UsageFacts* facts, std::optional<std::uint64_t> size,
                  const std::vector<ProjectLines>& groups, std::string_view vendor)
{
    if (facts == nullptr) {
        return;
    }
    text.resize(text.size() - 2); // the record's CR LF
    text += ',' + (size ? std::to_string(*size) : std::string()) + ',' +
            last_used_of(facts, groups).value_or("") + ',' + csv_field(vendor) + "\r\n";
}

nlohmann::ordered_json facts_json(nlohmann::ordered_json member, const UsageFacts* facts,
                                  std::optional<std::uint64_t> size, const std::vector<ProjectLines>& groups,
                                  const std::string& vendor)
{
    if (facts == nullptr) {
        return member;
    }
    member["size"] = size ? nlohmann::ordered_json(*size) : nlohmann::ordered_json(nullptr);
    const auto date = last_used_of(facts, groups);
    member["last_used"] = date ? nlohmann::ordered_json(*date) : nlohmann::ordered_json(nullptr);
    member["vendor"] = vendor.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(vendor);
    return member;
}

} // namespace

std::optional<UsageFileKind> usage_file_kind(const std::string& path)
{
    const std::string lower = to_lower_full(path);
    if (lower.ends_with(".csv")) {
        return UsageFileKind::Csv;
    }
    if (lower.ends_with(".json")) {
        return UsageFileKind::Json;
    }
    return std::nullopt;
}

std::string usage_csv_text(const PluginUsage& usage, const UsageFacts* facts)
{
    std::string text;
    add_row(text, {"name", "format", "file", "path", "used", "status", "used_by"});
    if (facts != nullptr) {
        text.resize(text.size() - 2); // the header's CR LF
        text += ",size,last_used,vendor\r\n";
    }
    for (const InstalledPluginUsage* plugin : plugins_by_name(usage)) {
        const std::vector<ProjectLines> groups = lines_by_project(plugin->used_by);
        add_row(text, {plugin_stem(plugin->plugin.file), plugin_format_name(plugin->plugin.format),
                       plugin->plugin.file, plugin->plugin.path, plugin->used() ? "yes" : "no",
                       plugin->used() ? "used" : "unused", uses_text(groups)});
        append_facts(text, facts, size_of(facts, plugin->plugin.path), groups,
                     vendor_of_path(facts, plugin->plugin.path));
    }
    for (const auto& plugin : usage.installed_elsewhere) {
        add_row(text, {plugin.description, plugin.format, plugin.file, "", "yes", "installed elsewhere",
                       uses_text(plugin.needed_by)});
        append_facts(text, facts, std::nullopt, plugin.needed_by, vendor_of_description(plugin.description));
    }
    for (const auto& plugin : usage.missing) {
        add_row(text, {plugin.description, plugin.format, plugin.target, "", "missing", "missing",
                       uses_text(plugin.needed_by)});
        append_facts(text, facts, std::nullopt, plugin.needed_by, vendor_of_description(plugin.description));
    }
    return text;
}

std::string usage_json_text(const PluginUsage& usage, const UsageFacts* facts, const UsageRun* run)
{
    nlohmann::ordered_json plugins = nlohmann::ordered_json::array();
    for (const InstalledPluginUsage* plugin : plugins_by_name(usage)) {
        const std::vector<ProjectLines> groups = lines_by_project(plugin->used_by);
        plugins.push_back(facts_json({{"name", plugin_stem(plugin->plugin.file)},
                                      {"format", plugin_format_name(plugin->plugin.format)},
                                      {"file", escaped_path(plugin->plugin.file)},
                                      {"path", escaped_path(plugin->plugin.path)},
                                      {"used", plugin->used()},
                                      {"used_by", uses_json(groups)}},
                                     facts, size_of(facts, plugin->plugin.path), groups,
                                     vendor_of_path(facts, plugin->plugin.path)));
    }
    nlohmann::ordered_json elsewhere = nlohmann::ordered_json::array();
    for (const auto& plugin : usage.installed_elsewhere) {
        elsewhere.push_back(facts_json({{"description", plugin.description},
                                        {"format", plugin.format},
                                        {"file", plugin.file},
                                        {"cache_key", plugin.cache_key},
                                        {"needed_by", uses_json(plugin.needed_by)}},
                                       facts, std::nullopt, plugin.needed_by,
                                       vendor_of_description(plugin.description)));
    }
    nlohmann::ordered_json missing = nlohmann::ordered_json::array();
    for (const auto& plugin : usage.missing) {
        missing.push_back(facts_json({{"description", plugin.description},
                                      {"format", plugin.format},
                                      {"file", plugin.target},
                                      {"needed_by", uses_json(plugin.needed_by)}},
                                     facts, std::nullopt, plugin.needed_by,
                                     vendor_of_description(plugin.description)));
    }
    nlohmann::ordered_json document = {{"plugins", std::move(plugins)},
                                       {"installed_elsewhere", std::move(elsewhere)},
                                       {"missing", std::move(missing)}};
    if (run != nullptr) {
        nlohmann::ordered_json folders = nlohmann::ordered_json::array();
        for (const std::string& folder : run->plugin_folders) {
            folders.push_back(escaped_path(folder));
        }
        document["plugin_folders"] = std::move(folders);
        document["resource_folder"] = run->resource_folder.empty()
                                          ? nlohmann::ordered_json(nullptr)
                                          : nlohmann::ordered_json(escaped_path(run->resource_folder));
    }
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

std::expected<void, std::string> write_usage_file(const PluginUsage& usage, const std::string& path,
                                                  const UsageFacts* facts, const UsageRun* run)
{
    if (usage_file_kind(path) == UsageFileKind::Csv) {
        // Its records end in CR LF already; line breaks inside cells stay.
        return write_text_file(path, usage_csv_text(usage, facts), LineEnding::Lf);
    }
    return write_text_file(path, usage_json_text(usage, facts, run), LineEnding::Lf);
}

} // namespace vireloup
