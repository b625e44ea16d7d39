#include "reaper/plugin_cache_text.hpp"

#include "common/utf8_validation.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace vireloup {

namespace {

bool is_hex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool all_of(std::string_view text, bool (*test)(char))
{
    return std::ranges::all_of(text, test);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool ends_with_ascii_case(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           std::ranges::equal(text.substr(text.size() - suffix.size()), suffix, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string latin1_to_utf8(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// "[name]" gives name.
std::optional<std::string_view> section_name(std::string_view line)
{
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        return line.substr(1, line.size() - 2);
    }
    return std::nullopt;
}

// Goes through the lines, their endings dropped and their text made UTF-8:
// `section(name)` for each "[name]", `entry(number, text)` for each other
// line that is not blank (numbers count every line, from 1).
template <typename Section, typename Entry>
void for_each_line(std::string_view text, Section&& section, Entry&& entry)
{
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (raw.ends_with('\r')) {
            raw.remove_suffix(1);
        }
        ++number;
        if (raw.empty()) {
            continue;
        }
        const std::string line = first_invalid_utf8(raw) ? latin1_to_utf8(raw) : std::string(raw);
        if (const auto name = section_name(line)) {
            section(*name);
        } else {
            entry(number, line);
        }
    }
}

PluginFormat format_of_key(std::string_view key)
{
    if (ends_with_ascii_case(key, ".vst3")) {
        return PluginFormat::Vst3;
    }
    if (ends_with_ascii_case(key, ".clap")) {
        return PluginFormat::Clap;
    }
    return PluginFormat::Vst2;
}

struct VstLine {
    std::string_view key;
    std::optional<std::string_view> shell_id; // the "<ID" of a sub-plug-in's key
    bool has_plugin = false;
    std::optional<std::string> unique_id;
    std::optional<std::string> guid;
    std::string_view name;
};

// The '=' followed by a time stamp: 16 hex digits, then ',' or the end.
std::optional<std::size_t> stamp_separator(std::string_view line)
{
    for (std::size_t at = line.find('='); at != std::string_view::npos; at = line.find('=', at + 1)) {
        const std::string_view stamp = line.substr(at + 1, 16);
        const std::string_view after = line.substr(std::min(line.size(), at + 17));
        if (stamp.size() == 16 && all_of(stamp, is_hex) && (after.empty() || after.front() == ',')) {
            return at;
        }
    }
    return std::nullopt;
}

std::optional<VstLine> parse_vst_line(std::string_view line)
{
    const std::optional<std::size_t> equals = stamp_separator(line);
    if (!equals || *equals == 0) {
        return std::nullopt;
    }
    VstLine parsed;
    parsed.key = line.substr(0, *equals);
    if (const std::size_t open = parsed.key.find('<'); open != std::string_view::npos) {
        parsed.shell_id = parsed.key.substr(open + 1);
        parsed.key = parsed.key.substr(0, open);
        if (parsed.key.empty() || parsed.shell_id->empty()) {
            return std::nullopt;
        }
    }
    std::string_view rest = line.substr(*equals + 17);
    if (rest.empty()) {
        return parsed;
    }
    rest.remove_prefix(1); // ','
    parsed.has_plugin = true;
    const std::size_t comma = rest.find(',');
    std::string_view id = rest.substr(0, comma);
    parsed.name = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (const std::size_t brace = id.find('{'); brace != std::string_view::npos) {
        const std::string_view guid = id.substr(brace + 1);
        if (guid.size() != 32 || !all_of(guid, is_hex)) {
            return std::nullopt;
        }
        std::string upper(guid);
        std::ranges::transform(upper, upper.begin(), [](char c) {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        });
        parsed.guid = std::move(upper);
        id = id.substr(0, brace);
    }
    const std::string_view digits = id.starts_with('-') ? id.substr(1) : id;
    if (!id.empty()) {
        if (digits.empty() || !all_of(digits, is_digit)) {
            return std::nullopt;
        }
        parsed.unique_id = std::string(id);
    }
    return parsed;
}

CachedPlugin named_plugin(std::string_view name, std::string_view instrument_mark)
{
    CachedPlugin plugin;
    if (name.ends_with(instrument_mark)) {
        name.remove_suffix(instrument_mark.size());
        plugin.instrument = true;
    }
    plugin.display_name = std::string(name);
    return plugin;
}

} // namespace

std::optional<CacheKind> cache_kind_of(std::string_view file_name)
{
    if (!file_name.ends_with(".ini")) {
        return std::nullopt;
    }
    if (file_name.starts_with("reaper-vstplugins")) {
        return CacheKind::Vst;
    }
    if (file_name.starts_with("reaper-clap-")) {
        return CacheKind::Clap;
    }
    if (file_name.starts_with("reaper-auplugins")) {
        return CacheKind::Au;
    }
    return std::nullopt;
}

CacheText parse_vst_cache(std::string_view text)
{
    CacheText cache;
    std::unordered_map<std::string, std::size_t> shells; // key -> index in cache.files
    std::string section;
    const auto enter = [&section](std::string_view name) { section = name; };
    for_each_line(text, enter, [&](std::size_t number, const std::string& line) {
        if (section == "xvst3_compat") {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos) {
                cache.vst3_compat.push_back({line.substr(0, equals), line.substr(equals + 1)});
                return;
            }
        }
        const std::optional<VstLine> parsed = section == "vstcache" ? parse_vst_line(line) : std::nullopt;
        if (!parsed) {
            cache.unread.emplace_back(number, line);
            return;
        }
        const std::string key(parsed->key);
        CachedPlugin plugin = named_plugin(parsed->name, "!!!VSTi");
        plugin.unique_id = parsed->unique_id;
        plugin.vst3_guid = parsed->guid;
        if (parsed->shell_id) {
            plugin.shell_id = std::string(*parsed->shell_id);
            auto shell = shells.find(key);
            if (shell == shells.end()) {
                cache.files.push_back({key, format_of_key(key), true, {}});
                shell = shells.emplace(key, cache.files.size() - 1).first;
            }
            cache.files[shell->second].plugins.push_back(std::move(plugin));
            return;
        }
        CachedFile file{key, format_of_key(key), false, {}};
        if (parsed->name == "<SHELL>") {
            file.shell = true;
            shells[key] = cache.files.size();
        } else if (parsed->has_plugin) {
            file.plugins.push_back(std::move(plugin));
        }
        cache.files.push_back(std::move(file));
    });
    return cache;
}

CacheText parse_clap_cache(std::string_view text)
{
    CacheText cache;
    bool in_file = false;
    const auto enter = [&](std::string_view name) {
        cache.files.push_back({std::string(name), format_of_key(name), false, {}});
        in_file = true;
    };
    for_each_line(text, enter, [&](std::size_t number, const std::string& line) {
        const std::size_t equals = line.find('=');
        if (!in_file || equals == std::string::npos || equals == 0) {
            cache.unread.emplace_back(number, line);
            return;
        }
        const std::string_view key = std::string_view(line).substr(0, equals);
        const std::string_view value = std::string_view(line).substr(equals + 1);
        if (key == "_") {
            if (value.size() != 16 || !all_of(value, is_hex)) {
                cache.unread.emplace_back(number, line);
            }
            return;
        }
        const std::size_t bar = value.find('|');
        const std::string_view flags = value.substr(0, bar);
        if (bar == std::string_view::npos || flags.empty() || !all_of(flags, is_digit) || flags.size() > 9) {
            cache.unread.emplace_back(number, line);
            return;
        }
        CachedPlugin plugin = named_plugin(value.substr(bar + 1), {});
        plugin.instrument = (std::stoul(std::string(flags)) & 1U) != 0;
        plugin.clap_id = std::string(key);
        cache.files.back().plugins.push_back(std::move(plugin));
    });
    return cache;
}

CacheText parse_au_cache(std::string_view text)
{
    CacheText cache;
    std::string section;
    const auto enter = [&section](std::string_view name) { section = name; };
    for_each_line(text, enter, [&](std::size_t number, const std::string& line) {
        const std::size_t equals = line.rfind('=');
        const std::string_view value =
            equals == std::string::npos ? std::string_view() : std::string_view(line).substr(equals + 1);
        if (section != "auplugins" || equals == 0 || (value != "<inst>" && value != "<!inst>")) {
            cache.unread.emplace_back(number, line);
            return;
        }
        const std::string key = line.substr(0, equals);
        CachedPlugin plugin;
        plugin.instrument = value == "<inst>";
        const std::size_t colon = key.find(": ");
        plugin.display_name =
            colon == std::string::npos ? key : key.substr(colon + 2) + " (" + key.substr(0, colon) + ")";
        cache.files.push_back({key, PluginFormat::Au, false, {std::move(plugin)}});
    });
    return cache;
}

CacheText parse_cache(CacheKind kind, std::string_view text)
{
    switch (kind) {
    case CacheKind::Vst:
        return parse_vst_cache(text);
    case CacheKind::Clap:
        return parse_clap_cache(text);
    case CacheKind::Au:
        return parse_au_cache(text);
    }
    return {};
}

} // namespace vireloup
