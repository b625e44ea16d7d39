#include "reaper/fx_folders_file.hpp"

#include "common/path_text.hpp"
#include "common/text_file.hpp"

#include <filesystem>
#include <system_error>

namespace vireloup {

std::expected<std::vector<FxFolderItem>, std::string> read_fx_folders(const std::string& resource_folder)
{
    if (resource_folder.empty()) {
        return std::vector<FxFolderItem>{};
    }
    const std::filesystem::path path = to_fs_path(resource_folder) / "reaper-fxfolders.ini";
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        return std::vector<FxFolderItem>{};
    }
    const auto text = read_whole_file(from_fs_path(path), max_fx_folders_bytes);
    if (!text) {
        return std::unexpected(text.error());
    }
    return parse_fx_folders(*text);
}

} // namespace vireloup
