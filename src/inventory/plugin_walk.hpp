#pragma once

#include "common/platform.hpp"
#include "inventory/file_access.hpp"
#include "inventory/folder_listing.hpp"
#include "inventory/plugin_inventory.hpp"

#include <stop_token>
#include <string>
#include <vector>

namespace vireloup {

// How one scan reaches the disk; tests swap in the portable set.
struct ScanAccess {
    FolderLister lister = native_folder_lister();
    const FileAccess* files = &native_file_access();
};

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

// Walks the tree below one listed folder once. Every entry comes before the
// entries inside it; siblings come in listing order; links to folders are
// reported by name and not entered; what cannot be listed is passed over.
// Ends early, with what was found, when stop is requested.
FolderMatches find_plugin_entries(const std::string& folder, Platform platform, const ScanAccess& access,
                                  const std::stop_token& stop);

// The whole scan with the given disk access.
PluginInventory scan_plugin_folders(const std::vector<std::string>& folders, Platform platform,
                                    const ScanAccess& access, const std::stop_token& stop);

} // namespace vireloup
