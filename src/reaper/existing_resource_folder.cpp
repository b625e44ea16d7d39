/*
 * Asks the file system about Reaper resource folders: one function tests only that the default
 * folder exists, the other looks inside a given folder for a telling file. Neither calls the
 * other, so a default folder that was found has not been checked for its content.
 */
#include "reaper/existing_resource_folder.hpp"

#include "common/path_text.hpp"
#include "reaper/plugin_cache_text.hpp"
#include "reaper/resource_folder.hpp"

#include <filesystem>
#include <system_error>

namespace vireloup {

std::optional<std::string> existing_default_resource_folder()
{
    auto folder = default_resource_folder(host_platform(), process_environment());
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(to_fs_path(*folder), error)) {
        return std::nullopt;
    }
    return folder;
}

std::expected<void, std::string> check_resource_folder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator listing(to_fs_path(folder), error);
    if (error) {
        return std::unexpected(folder + " cannot be read: " + error.message());
    }
    for (const fs::directory_entry& entry : listing) {
        const std::string name = from_fs_path(entry.path().filename());
        std::error_code type_error;
        // The name is tested first, so only a matching entry is asked for its type. A folder
        // called reaper.ini does not count, and a failed type query reads as no.
        if ((name == "reaper.ini" || cache_kind_of(name)) && entry.is_regular_file(type_error)) {
            return {};
        }
    }
    return std::unexpected(folder +
                           " is not a Reaper resource folder: it holds neither reaper.ini nor a plug-in "
                           "cache (reaper-vstplugins64.ini). In Reaper, Options > Show REAPER resource "
                           "path shows the right one.");
}

} // namespace vireloup
