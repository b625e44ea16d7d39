#pragma once

#include <cstddef>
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

} // namespace vireloup
