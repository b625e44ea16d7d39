#include "inventory/distinct_paths.hpp"

#include "common/path_text.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace vireloup {

std::vector<InstalledPlugin> distinct_installed_paths(std::vector<InstalledPlugin> plugins)
{
    namespace fs = std::filesystem;
    // Entries of one folder share their folder's path: each folder is resolved once.
    std::unordered_map<std::string, std::string> resolved_folders;
    std::unordered_set<std::string> places;
    std::vector<InstalledPlugin> distinct;
    distinct.reserve(plugins.size());
    for (InstalledPlugin& plugin : plugins) {
        const fs::path path = to_fs_path(plugin.path);
        const std::string folder = from_fs_path(path.parent_path());
        auto [slot, added] = resolved_folders.try_emplace(folder);
        if (added) {
            std::error_code error;
            const fs::path canonical = fs::canonical(path.parent_path(), error);
            slot->second = error ? folder : from_fs_path(canonical);
        }
        std::string place = slot->second;
        place += '\0';
        place += from_fs_path(path.filename());
        if (places.insert(std::move(place)).second) {
            distinct.push_back(std::move(plugin));
        }
    }
    return distinct;
}

} // namespace vireloup
