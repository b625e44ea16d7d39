#include "holding/whole_entry.hpp"

#include "common/path_text.hpp"
#include "inventory/plugin_entry_rules.hpp"

#include <filesystem>

namespace vireloup {

std::string whole_entry_of(const std::string& path, Platform platform, const FolderTest& is_folder)
{
    const auto separator = [platform](char c) {
        return c == '/' || (platform == Platform::Windows && c == '\\');
    };
    // Every folder above the path, the top one first; the path's own name
    // is not looked at: a path that is a bundle stands for itself anyway.
    std::size_t start = 0;
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (!separator(path[at])) {
            continue;
        }
        const std::string_view name = std::string_view(path).substr(start, at - start);
        start = at + 1;
        if (name.empty()) {
            continue;
        }
        const auto kind = entry_kind_of(name, platform);
        const std::string folder = path.substr(0, at);
        if (kind && is_bundle_kind(*kind) && is_folder(folder)) {
            return folder;
        }
    }
    return path;
}

bool folder_or_nothing(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(to_fs_path(path), error);
    return std::filesystem::is_directory(status) || status.type() == std::filesystem::file_type::not_found;
}

} // namespace vireloup
