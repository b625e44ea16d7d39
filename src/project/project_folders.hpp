#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The Reaper projects below a folder, as a user means "every project in my
// library": files named *.rpp in any letter case, at any depth, found by the
// shared folder walk (links to folders are not entered; a folder below that
// cannot be opened or listed is passed over and named). With `with_templates` (the files
// mode's kinds), track templates (*.RTrackTemplate), FX chains (*.RfxChain) and the
// projects of other DAWs (daw/daw_project.hpp: .als, .dawproject, .song, .flp, .cpr,
// .npr) are taken too, in any letter case; the copies those DAWs make themselves
// (is_daw_backup) are left out as backups.
//
// Reaper's own copies are left out: its backups and autosaves end in
// .rpp-bak and are never taken; a file named like a timestamped backup
// ("Song-2024-03-05_1432.rpp", seconds optional) is left out only when it
// lies in a folder named "Backups" (any letter case) below the listed
// folder. Anything else is kept.
//
// A link to a file is taken when it leads to a plain file; devices, FIFOs and
// dangling links are not.

// What listing one folder gave.
struct ProjectFolderListing {
    // The files taken: the folder as given, then the path below it, joined
    // with '/'; sorted by path, component by component (a folder's files
    // before those of a sibling folder whose name it begins).
    std::vector<std::string> files;
    // The timestamped copies in Backups folders that were left out, likewise.
    std::vector<std::string> skipped_backups;
    // The folders below it that could not be opened or listed, so that the
    // projects in them are missing from `files`: paths as for `files`, in
    // the order the walk met them.
    std::vector<std::string> unlisted_folders;
    // False when the folder itself could not be listed.
    bool listed = false;
};

// Called after each file taken, with the number taken so far, on the thread
// that lists (a window hands the count to its own thread itself).
using ListingProgress = std::function<void(std::size_t taken)>;

// Lists the folder; ends early, with what was found, when stop is requested.
ProjectFolderListing list_project_folder(const std::string& folder, bool with_templates,
                                         const std::stop_token& stop = {},
                                         const ListingProgress& progress = {});

// Only the files of list_project_folder.
std::vector<std::string> list_project_files(const std::string& folder, bool with_templates,
                                            std::stop_token stop = {});

// The rules on one name, for those who look at single files.
bool is_project_file_name(std::string_view name, bool with_templates);
bool is_timestamped_backup_name(std::string_view name);

} // namespace vireloup
