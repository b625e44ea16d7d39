#include "results/plugin_groups.hpp"

#include "common/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace vireloup {

namespace {

// Words of a file name or display name that tell the format or the
// architecture, not the plug-in.
constexpr std::array<std::string_view, 19> format_words = {
    "x64", "x86",  "amd64", "arm64", "win64", "win32", "64bit", "32bit", "64",   "32",
    "vst", "vst2", "vst3",  "clap",  "au",    "aax",   "lv2",   "vsti",  "vst3i"};

bool is_word_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

// Lower-cased words of letters and digits (any other ASCII byte parts them).
std::vector<std::string> words_of(std::string_view text)
{
    const std::string lower = to_lower_full(text);
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= lower.size(); ++i) {
        const char c = i < lower.size() ? lower[i] : ' ';
        if (is_word_byte(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    return words;
}

} // namespace

std::string plugin_key(const ResultRow& row)
{
    std::vector<std::string> words = words_of(row.name);
    std::erase_if(words, [](const std::string& word) {
        return std::ranges::find(format_words, std::string_view(word)) != format_words.end();
    });
    // "FabFilter Pro-Q 3" of vendor "FabFilter": the vendor's words in front go.
    const std::vector<std::string> vendor = words_of(row.vendor);
    if (!vendor.empty() && words.size() > vendor.size() &&
        std::equal(vendor.begin(), vendor.end(), words.begin())) {
        words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(vendor.size()));
    }
    std::string key;
    for (const std::string& word : words) {
        key += word;
    }
    return key;
}

PluginGroups group_plugins(std::span<const ResultRow> rows)
{
    PluginGroups groups;
    groups.group_of.resize(rows.size());
    std::unordered_map<std::string, std::size_t> by_key;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string key = plugin_key(rows[i]);
        std::size_t group = groups.members.size();
        if (!key.empty()) {
            const auto [found, added] = by_key.emplace(key, group);
            group = found->second;
        }
        if (group == groups.members.size()) {
            groups.members.emplace_back();
            groups.keys.push_back(std::move(key));
        }
        groups.group_of[i] = group;
        groups.members[group].push_back(i);
    }
    return groups;
}

std::vector<std::size_t> grouped_order(std::span<const std::size_t> order, const PluginGroups& groups)
{
    // Each group's rows in `order`'s order, then the groups by first place.
    std::vector<std::vector<std::size_t>> shown(groups.members.size());
    std::vector<std::size_t> first_groups;
    for (const std::size_t row : order) {
        auto& members = shown[groups.group_of[row]];
        if (members.empty()) {
            first_groups.push_back(groups.group_of[row]);
        }
        members.push_back(row);
    }
    std::vector<std::size_t> result;
    result.reserve(order.size());
    for (const std::size_t group : first_groups) {
        result.insert(result.end(), shown[group].begin(), shown[group].end());
    }
    return result;
}

std::vector<std::size_t> rows_by_group(std::span<const ResultRow> rows, const PluginGroups& groups,
                                       bool descending)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto before = [&](std::size_t a, std::size_t b) {
        const std::string& key_a = groups.keys[groups.group_of[a]];
        const std::string& key_b = groups.keys[groups.group_of[b]];
        return std::tie(key_a, rows[a].format, rows[a].path, rows[a].file, a) <
               std::tie(key_b, rows[b].format, rows[b].path, rows[b].file, b);
    };
    std::ranges::sort(order,
                      [&](std::size_t a, std::size_t b) { return descending ? before(b, a) : before(a, b); });
    return order;
}

std::string same_plugin_text(std::span<const ResultRow> rows, const PluginGroups& groups, std::size_t row)
{
    std::string text;
    for (const std::size_t other : groups.members[groups.group_of[row]]) {
        if (other == row) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += rows[other].format + ' ' + to_lower_full(status_text(rows[other].status));
    }
    return text;
}

} // namespace vireloup
