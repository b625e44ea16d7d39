#include "holding/scanned_folders.hpp"

#include "reaper/reaper_ini_paths.hpp"

#include <set>

namespace vireloup {

ScannedFolders scanned_folders(const std::vector<std::string>& plugin_folders,
                               const std::vector<std::string>& plugins, const std::string& resource_folder,
                               Platform platform, const EnvironmentLookup& environment)
{
    ScannedFolders scanned;
    std::set<std::string> seen;
    const auto add = [&](const std::string& path, const char* why) {
        if (!path.empty() && seen.insert(path).second) {
            scanned.folders.push_back({path, why});
        }
    };
    for (const std::string& folder : plugin_folders) {
        add(folder, "a plug-in folder of the analysis");
    }
    for (const std::string& plugin : plugins) {
        add(folder_above(plugin), "the folder of a plug-in");
    }
    if (!resource_folder.empty()) {
        const auto named = read_reaper_ini_plugin_paths(resource_folder, platform, environment);
        if (named) {
            scanned.reaper_paths_read = true;
            for (const std::string& path : *named) {
                add(path, "a plug-in path in Reaper's reaper.ini");
            }
        } else {
            scanned.reaper_paths_problem = named.error();
        }
    }
    return scanned;
}

std::string holding_place_refusal(const std::string& holding, const PlaceConflict& conflict)
{
    std::string text = holding + ": refused as a holding folder: it lies inside " + conflict.scanned.path;
    if (conflict.met != conflict.scanned.path) {
        text += " (as " + conflict.met + ")";
    }
    return text + ", which Reaper's plug-in scan reads (" + conflict.scanned.why + ")";
}

} // namespace vireloup
