#include "reaper/fx_folders.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <system_error>

namespace vireloup {

namespace {

// Entry types that name no plug-in file: JSFX, video processors, smart
// folders (their item is a search text).
constexpr long js_type = 2;
constexpr long video_type = 8;
constexpr long smart_folder_type = 1048576;

// Section names and keys are ASCII: "[Folders]", "Item0", "TYPE0".
std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// "Item12" with prefix "item" -> 12; anything else -> nothing.
std::optional<long> numbered(std::string_view key_lower, std::string_view prefix)
{
    if (!key_lower.starts_with(prefix) || key_lower.size() == prefix.size() ||
        key_lower.size() - prefix.size() > 9) {
        return std::nullopt;
    }
    long value = 0;
    const char* first = key_lower.data() + prefix.size();
    if (*first < '0' || *first > '9') {
        return std::nullopt; // "Item-1", "Item+1"
    }
    const char* last = key_lower.data() + key_lower.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

struct FolderSection {
    std::map<long, std::string> items;
    std::map<long, long> types;
};

} // namespace

std::vector<FxFolderItem> parse_fx_folders(std::string_view text)
{
    std::map<long, std::string> names_by_index; // [Folders] NameN
    std::map<long, long> ids_by_index;          // [Folders] IdN
    std::vector<std::pair<long, FolderSection>> sections;
    enum class In { Nothing, Folders, Folder } in = In::Nothing;

    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            const std::string header = ascii_lower(line.substr(1, line.size() - 2));
            in = In::Nothing;
            if (header == "folders") {
                in = In::Folders;
            } else if (const auto id = numbered(header, "folder")) {
                in = In::Folder;
                sections.emplace_back(*id, FolderSection{});
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || in == In::Nothing) {
            continue;
        }
        const std::string key = ascii_lower(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        long number = 0;
        const bool is_number = std::from_chars(value.data(), value.data() + value.size(), number).ptr ==
                                   value.data() + value.size() &&
                               !value.empty();
        if (in == In::Folders) {
            if (const auto index = numbered(key, "name")) {
                names_by_index[*index] = std::string(value);
            } else if (const auto at = numbered(key, "id"); at && is_number) {
                ids_by_index[*at] = number;
            }
        } else if (const auto index = numbered(key, "item")) {
            sections.back().second.items[*index] = std::string(value);
        } else if (const auto at = numbered(key, "type"); at && is_number) {
            sections.back().second.types[*at] = number;
        }
    }

    std::map<long, std::string> names_by_id;
    for (const auto& [index, id] : ids_by_index) {
        if (const auto name = names_by_index.find(index); name != names_by_index.end()) {
            names_by_id.emplace(id, name->second);
        }
    }
    std::vector<FxFolderItem> items;
    for (const auto& [id, section] : sections) {
        const auto name = names_by_id.find(id);
        const std::string folder = name != names_by_id.end() && !name->second.empty()
                                       ? name->second
                                       : "FX folder " + std::to_string(id);
        for (const auto& [index, item] : section.items) {
            const auto type = section.types.find(index);
            if (item.empty() ||
                (type != section.types.end() && (type->second == js_type || type->second == video_type ||
                                                 type->second == smart_folder_type))) {
                continue;
            }
            items.push_back({folder, item});
        }
    }
    return items;
}

} // namespace vireloup
