#pragma once

#include "common/platform.hpp"
#include "holding/holding_place.hpp"
#include "reaper/resource_folder.hpp"

#include <string>
#include <vector>

namespace vireloup {

// The folders Reaper's plug-in scan reads, as far as they are known.
struct ScannedFolders {
    std::vector<ScannedFolder> folders;
    // Whether Reaper's own plug-in paths (its reaper.ini) were read; only
    // then may a message say that Reaper's scan no longer finds what is held.
    bool reaper_paths_read = false;
    // Why they were not, when a resource folder was known.
    std::string reaper_paths_problem;
};

// The plug-in folders listed for the analysis, the folder of each plug-in
// (of the analysis, or named to be held), and the paths the reaper.ini in
// `resource_folder` ("": none known) names. Each folder once.
ScannedFolders scanned_folders(const std::vector<std::string>& plugin_folders,
                               const std::vector<std::string>& plugins, const std::string& resource_folder,
                               Platform platform, const EnvironmentLookup& environment);

// "FOLDER: refused as a holding folder: it lies inside SCANNED, which
// Reaper's plug-in scan reads (WHY)", naming the other name it was met by.
std::string holding_place_refusal(const std::string& holding, const PlaceConflict& conflict);

} // namespace vireloup
