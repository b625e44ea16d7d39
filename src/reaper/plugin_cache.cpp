/*
 * Turns the plug-in cache files of one folder into a single reading. The files are picked by name
 * and sorted first, then each is read whole, parsed by its kind and appended, so the order in
 * which the system lists the folder does not show in the result. A file that fails to read is
 * noted and the loop goes on.
 */
#include "reaper/plugin_cache.hpp"

#include "common/path_text.hpp"
#include "common/text_file.hpp"
#include "reaper/plugin_cache_text.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vireloup {

// Works byte by byte: a letter of two UTF-8 bytes becomes two underscores, and different names can
// share one key, as "A-B.dll" and "A_B.dll" do.
std::string mangle_cache_key(std::string_view file_name)
{
    std::string key(file_name);
    for (char& c : key) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        if (!kept) {
            c = '_';
        }
    }
    return key;
}

std::expected<CacheReading, std::string> read_cache_files(const std::string& resource_folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator listing(to_fs_path(resource_folder), error);
    if (error) {
        return std::unexpected("cannot read the folder " + resource_folder + ": " + error.message());
    }
    std::vector<std::pair<CacheKind, std::string>> found; // kind, file name
    for (const fs::directory_entry& entry : listing) {
        const std::string name = from_fs_path(entry.path().filename());
        const std::optional<CacheKind> kind = cache_kind_of(name);
        std::error_code type_error;
        // With an error code, an entry whose type cannot be found out is skipped instead of
        // throwing.
        if (kind && entry.is_regular_file(type_error)) {
            found.emplace_back(*kind, name);
        }
    }
    // Pairs compare by kind first, in the enum's order, then by name.
    std::ranges::sort(found);

    CacheReading reading;
    PluginCache& cache = reading.cache;
    for (const auto& [kind, name] : found) {
        const std::string path = from_fs_path(to_fs_path(resource_folder) / to_fs_path(name));
        const std::expected<std::string, std::string> text = read_whole_file(path, max_cache_file_bytes);
        if (!text) {
            cache.unread_files.push_back(text.error());
            continue;
        }
        CacheText parsed = parse_cache(kind, *text);
        std::ranges::move(parsed.files, std::back_inserter(cache.files));
        std::ranges::move(parsed.vst3_compat, std::back_inserter(reading.vst3_compat));
        for (const auto& [number, line] : parsed.unread) {
            reading.unread_lines.push_back(name + ":" + std::to_string(number) + ": " + line);
        }
        cache.read_files.push_back(path);
    }
    return reading;
}

std::expected<PluginCache, std::string> read_plugin_cache(const std::string& resource_folder)
{
    std::expected<CacheReading, std::string> reading = read_cache_files(resource_folder);
    if (!reading) {
        return std::unexpected(std::move(reading.error()));
    }
    // The compat entries and unread lines are dropped with the reading.
    return std::move(reading->cache);
}

} // namespace vireloup
