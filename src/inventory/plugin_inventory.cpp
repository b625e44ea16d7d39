#include "inventory/plugin_inventory.hpp"

#include "inventory/plugin_stem.hpp"
#include "inventory/plugin_walk.hpp"

namespace vireloup {

PluginInventory scan_plugin_folders(const std::vector<std::string>& folders, Platform platform,
                                    FolderAccess access, const std::stop_token& stop)
{
    PluginInventory inventory;
    for (const std::string& folder : folders) {
        if (stop.stop_requested()) {
            break;
        }
        // One walk collects what three searches, "*.dll" then "*.vst3" then
        // "*.vst", would report; recording the lists one after the other
        // gives the same inventory.
        FolderMatches found = find_plugin_entries(folder, platform, access, stop);
        for (auto* list : {&found.dll, &found.vst3, &found.vst}) {
            for (FoundEntry& entry : *list) {
                std::string key = plugin_stem(entry.file);
                inventory.insert_or_assign(key, PluginFileInfo{std::move(entry.file), std::move(entry.path)});
            }
        }
    }
    return inventory;
}

PluginInventory get_plugin_files_from_folders(const std::vector<std::string>& folders, Platform platform,
                                              std::stop_token stop)
{
    return scan_plugin_folders(folders, platform, native_folder_access(), stop);
}

} // namespace vireloup
