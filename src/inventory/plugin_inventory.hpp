#pragma once

#include "common/ordered_map.hpp"
#include "common/platform.hpp"

#include <stop_token>
#include <string>
#include <vector>

namespace vireloup {

// One installed plug-in: the found entry's name and its full path.
struct PluginFileInfo {
    std::string file;
    std::string path;
    friend bool operator==(const PluginFileInfo&, const PluginFileInfo&) = default;
};

// Installed plug-ins by stem, in the order each stem was first recorded.
using PluginInventory = OrderedMap<std::string, PluginFileInfo>;

// Searches the folders for plug-in files (.dll that pass is_valid_vst_dll,
// .vst3, .vst). Never fails: whatever cannot be reached is passed over.
// Paths in the result follow `platform`'s rules (separators, letter case of
// the patterns); the disk is always read through this system's calls.
// When stop is requested the walk ends early with what it has found so far.
PluginInventory get_plugin_files_from_folders(const std::vector<std::string>& folders,
                                              Platform platform = host_platform(), std::stop_token stop = {});

// The plug-in library test for one entry found by the "*.dll" search.
bool is_valid_vst_dll(const std::string& file_path);

} // namespace vireloup
