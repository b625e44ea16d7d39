#include "results/fx_folder_marks.hpp"

#include "common/unicode_text.hpp"
#include "project/fx_description.hpp"
#include "reaper/plugin_cache.hpp"
#include "results/row_text.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace vireloup {

namespace {

// "C:\VST\ProQ3.dll<1234" -> "proq3.dll".
std::string file_of(std::string_view item)
{
    if (const std::size_t slash = item.find_last_of("/\\"); slash != std::string_view::npos) {
        item.remove_prefix(slash + 1);
    }
    if (const std::size_t shell = item.find('<'); shell != std::string_view::npos) {
        item = item.substr(0, shell);
    }
    return to_lower_full(item);
}

// "VST3: Pro-Q 3 (FabFilter)" -> "pro-q 3".
std::string name_of(std::string_view item)
{
    const FxDescriptionParts parts = split_fx_description(item, item.starts_with("AU"));
    return parts.name ? to_lower_full(*parts.name) : std::string();
}

// More FX folders than any user files one plug-in in are not kept: a
// crafted file cannot make the marking slow.
constexpr std::size_t max_folders_per_row = 64;

void add_folder(ResultRow& row, const std::string& folder)
{
    if (row.fx_folders.size() < max_folders_per_row &&
        std::ranges::find(row.fx_folders, folder) == row.fx_folders.end()) {
        row.fx_folders.push_back(folder);
    }
}

} // namespace

void mark_fx_folders(std::span<ResultRow> rows, std::span<const FxFolderItem> items)
{
    if (items.empty()) {
        return;
    }
    std::unordered_multimap<std::string, std::size_t> by_file;
    std::unordered_multimap<std::string, std::size_t> by_name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        if (row.path.empty()) {
            continue;
        }
        const std::string file = to_lower_full(row.file);
        by_file.emplace(file, i);
        if (const std::string key = to_lower_full(mangle_cache_key(row.file)); key != file) {
            by_file.emplace(key, i);
        }
        if (row.shell.empty()) {
            by_name.emplace(row.name_key, i);
        }
        for (const ShellPlugin& plugin : row.shell) {
            by_name.emplace(name_of(plugin.name), i);
        }
    }
    for (const FxFolderItem& item : items) {
        std::vector<std::size_t> found;
        for (const auto& key : {file_of(item.item), name_of(item.item)}) {
            if (key.empty()) {
                continue;
            }
            for (const auto& table : {&by_file, &by_name}) {
                const auto [first, last] = table->equal_range(key);
                for (auto at = first; at != last; ++at) {
                    found.push_back(at->second);
                }
            }
        }
        for (const std::size_t at : found) {
            add_folder(rows[at], item.folder);
        }
    }
}

std::vector<std::size_t> filed_rows(std::span<const ResultRow> rows, std::span<const std::size_t> chosen)
{
    std::vector<std::size_t> filed;
    for (const std::size_t at : chosen) {
        if (at < rows.size() && !rows[at].fx_folders.empty()) {
            filed.push_back(at);
        }
    }
    return filed;
}

std::string filed_text(std::span<const ResultRow> rows, std::span<const std::size_t> filed, std::size_t limit)
{
    std::string text;
    std::size_t shown = 0;
    for (const std::size_t at : filed) {
        if (shown == limit) {
            break;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += rows[at].name + " (";
        for (std::size_t i = 0; i < rows[at].fx_folders.size(); ++i) {
            text += (i > 0 ? ", " : "") + rows[at].fx_folders[i];
        }
        text += ')';
        ++shown;
    }
    if (filed.size() > shown) {
        text += " and " + count_text(filed.size() - shown) + " more";
    }
    return text;
}

} // namespace vireloup
