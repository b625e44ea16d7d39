#pragma once

#include "common/folder_access.hpp"
#include "common/platform.hpp"
#include "inventory/plugin_inventory.hpp"

#include <stop_token>
#include <string>
#include <vector>

namespace vireloup {

// A found entry: its name and its full path as the inventory shows it.
struct FoundEntry {
    std::string file;
    std::string path;
};

// The matches of the three search patterns in one listed folder's tree, each
// in the order a search of that pattern alone would report them. Only the
// .dll files that passed the library test are kept.
struct FolderMatches {
    std::vector<FoundEntry> dll;
    std::vector<FoundEntry> vst3;
    std::vector<FoundEntry> vst;
};

// Walks the tree below one listed folder once (walk_folder: every entry
// before the entries inside it, siblings in listing order, links reported and
// not entered, what cannot be listed passed over), examining each .dll
// through its open folder. Ends early, with what was found, when stop is
// requested. The disk is reached through `access`; tests swap in the
// portable set.
FolderMatches find_plugin_entries(const std::string& folder, Platform platform, FolderAccess access,
                                  const std::stop_token& stop);

// The whole scan with the given disk access.
PluginInventory scan_plugin_folders(const std::vector<std::string>& folders, Platform platform,
                                    FolderAccess access, const std::stop_token& stop);

} // namespace vireloup
