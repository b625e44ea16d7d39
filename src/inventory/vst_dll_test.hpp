#pragma once

#include "common/folder_access.hpp"

#include <string>
#include <string_view>

namespace vireloup {

// The plug-in library test for the entry `name` of an open folder, examined
// through that folder (so the depth of its path does not matter).
bool is_valid_vst_dll_in(const OpenFolder& folder, std::string_view name);

// The plug-in library test for a path, through the given disk access.
bool is_valid_vst_dll_with(const std::string& file_path, FolderAccess access);

} // namespace vireloup
