#pragma once

#include "reaper/fx_folders.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace vireloup {

// reaper-fxfolders.ini is a few kilobytes; one far larger is not read.
inline constexpr std::size_t max_fx_folders_bytes = std::size_t{4} << 20;

// Reads <resource_folder>/reaper-fxfolders.ini: no file, or an empty folder
// name, gives no entries; a file that cannot be read (or is larger than
// max_fx_folders_bytes, or no regular file) gives the failure's description.
std::expected<std::vector<FxFolderItem>, std::string> read_fx_folders(const std::string& resource_folder);

} // namespace vireloup
