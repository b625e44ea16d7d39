#pragma once

#include "common/folder_access.hpp"
#include "inventory/plugin_ids.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// A VST3 class ID as 32 upper-case hex digits; braces, dashes and blanks
// around or between the digits are dropped. Nothing when what is left is not
// 32 hex digits.
std::optional<std::string> normalised_class_id(std::string_view cid);

// The audio processor classes ("Audio Module Class") of a moduleinfo.json:
// their class IDs and names, in the file's order. The file is JSON5 as the
// VST3 SDK writes it (comments, trailing commas). Nothing when it cannot be
// read as such.
std::optional<PluginIds> parse_module_info(std::string_view text);

// Files larger than this are not read.
inline constexpr std::uint64_t max_module_info_bytes = 4u << 20;

// The IDs of a VST3 bundle from Contents/Resources/moduleinfo.json (or
// Contents/moduleinfo.json, where the first SDKs put it); none for a plain
// file, a bundle without the file or a file that cannot be read.
PluginIds read_vst3_bundle_ids(const std::string& bundle_path, FolderAccess access = native_folder_access());
// The same for the bundle `bundle_name` (or a path below `folder`), read
// through the open folder that holds it.
PluginIds read_vst3_bundle_ids_in(const OpenFolder& folder, std::string_view bundle_name);

} // namespace vireloup
