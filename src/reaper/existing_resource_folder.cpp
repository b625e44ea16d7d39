#include "reaper/existing_resource_folder.hpp"

#include "common/path_text.hpp"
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

} // namespace vireloup
