#include "reaper/reaper_ini_paths.hpp"

#include "common/path_text.hpp"
#include "common/text_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <unordered_set>

namespace vireloup {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool is_plugin_path_key(std::string_view key)
{
    constexpr std::array<std::string_view, 3> starts{"vstpath", "clap_path", "lv2path"};
    return std::ranges::any_of(
        starts, [key](std::string_view start) { return starts_with_ignoring_case(key, start); });
}

bool is_absolute_on(std::string_view path, Platform platform)
{
    if (platform != Platform::Windows) {
        return path.starts_with('/');
    }
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':' &&
        separator(path[2])) {
        return true;
    }
    return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

} // namespace

std::vector<std::string> reaper_ini_plugin_paths(std::string_view text, Platform platform,
                                                 const std::string& home)
{
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    std::size_t start = 0;
    while (start < text.size() && paths.size() < max_reaper_ini_paths) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (line.starts_with('[') || line.starts_with(';') || equals == std::string_view::npos ||
            !is_plugin_path_key(trimmed(line.substr(0, equals)))) {
            continue;
        }
        std::string_view value = line.substr(equals + 1);
        while (!value.empty()) {
            const std::size_t semicolon = value.find(';');
            std::string_view part = trimmed(value.substr(0, semicolon));
            value = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
            std::string path(part);
            if (part == "~" || part.starts_with("~/") ||
                (platform == Platform::Windows && part.starts_with("~\\"))) {
                if (home.empty()) {
                    continue;
                }
                path = home + std::string(part.substr(1));
            }
            if (!is_absolute_on(path, platform) || path.find('\0') != std::string::npos ||
                paths.size() == max_reaper_ini_paths || !seen.insert(path).second) {
                continue;
            }
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::expected<std::vector<std::string>, std::string>
read_reaper_ini_plugin_paths(const std::string& resource_folder, Platform platform,
                             const EnvironmentLookup& environment)
{
    const std::string path = from_fs_path(to_fs_path(resource_folder) / "reaper.ini");
    const auto text = read_whole_file(path, max_reaper_ini_bytes);
    if (!text) {
        return std::unexpected(text.error());
    }
    std::string home = environment(platform == Platform::Windows ? "USERPROFILE" : "HOME").value_or("");
    while (home.size() > 1 &&
           (home.back() == '/' || (platform == Platform::Windows && home.back() == '\\'))) {
        home.pop_back();
    }
    return reaper_ini_plugin_paths(*text, platform, home);
}

} // namespace vireloup
