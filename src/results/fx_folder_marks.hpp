#pragma once

#include "reaper/fx_folders.hpp"
#include "results/result_row.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vireloup {

// Fills each installed row's `fx_folders` with the FX folders whose entries
// name it: by the file (an entry's last path component, a shell's "<ID"
// dropped, compared with the row's file name or Reaper's cache key of it),
// or by the plug-in's name (the entry's description without its label and
// vendor, compared with the row's name or a shell's plug-in). Letters' case
// is ignored; entries that name no row are passed over.
void mark_fx_folders(std::span<ResultRow> rows, std::span<const FxFolderItem> items);

// The rows among `chosen` that the user filed in an FX folder.
std::vector<std::size_t> filed_rows(std::span<const ResultRow> rows, std::span<const std::size_t> chosen);

// "Pro-Q 3 (Favorites), Serum (Synths, Favorites)": the rows' names and
// their folders, the first `limit` of them, then "and 3 more".
std::string filed_text(std::span<const ResultRow> rows, std::span<const std::size_t> filed,
                       std::size_t limit = 5);

} // namespace vireloup
