#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vireloup {

// Called once per entry of a listed folder ("." and ".." left out), with the
// entry's name and whether it is a folder itself (a link to a folder is not).
// Returns false to end the listing early.
using EntryVisitor = std::function<bool(std::string_view name, bool is_folder)>;

// Lists one folder in the file system's order, taking each entry's type from
// the listing where the system gives it, so names cost no metadata call.
// `follow_link`: whether `path` may itself be a link to a folder. Returns
// false when the folder cannot be opened (missing, not a folder, no access).
// An error part-way ends the listing with what was listed.
using FolderLister = bool (*)(const std::string& path, bool follow_link, const EntryVisitor& visit);

#if !defined(_WIN32)
// opendir/readdir with the entry types that readdir reports.
bool list_folder_posix(const std::string& path, bool follow_link, const EntryVisitor& visit);
#endif
// std::filesystem::directory_iterator with its cached entry types.
bool list_folder_portable(const std::string& path, bool follow_link, const EntryVisitor& visit);

// The lister this system uses.
FolderLister native_folder_lister();

} // namespace vireloup
