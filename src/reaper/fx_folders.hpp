#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// One plug-in the user filed in a folder of Reaper's FX browser.
struct FxFolderItem {
    std::string folder; // the folder's name as the browser shows it ("Favorites", "EQ")
    std::string item;   // as Reaper wrote it: a file name, a path or a description
    friend bool operator==(const FxFolderItem&, const FxFolderItem&) = default;
};

// reaper-fxfolders.ini is a few kilobytes; one far larger is not read.
inline constexpr std::size_t max_fx_folders_bytes = std::size_t{4} << 20;

// The plug-ins of the FX folders in the text of a reaper-fxfolders.ini:
//
//   [Folders]          NbFolders, then NameN and IdN of each folder
//   [Folder<Id>]       Nb, then ItemN and TypeN of each entry
//
// in the order of the folder sections, then of their entries. Entries that
// name no plug-in file are passed over: smart folders (a search text),
// JSFX and video processors, empty items; so are lines of no known form and
// sections no folder names (their entries go under "FX folder <Id>").
// Time linear in the text's length.
std::vector<FxFolderItem> parse_fx_folders(std::string_view text);

// Reads <resource_folder>/reaper-fxfolders.ini: no file, or an empty folder
// name, gives no entries; a file that cannot be read (or is larger than
// max_fx_folders_bytes, or no regular file) gives the failure's description.
std::expected<std::vector<FxFolderItem>, std::string> read_fx_folders(const std::string& resource_folder);

} // namespace vireloup
