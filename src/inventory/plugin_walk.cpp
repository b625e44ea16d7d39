#include "inventory/plugin_walk.hpp"

#include "common/folder_walk.hpp"
#include "inventory/path_rules.hpp"
#include "inventory/vst_dll_test.hpp"

namespace vireloup {

FolderMatches find_plugin_entries(const std::string& folder, Platform platform, FolderAccess access,
                                  const std::stop_token& stop)
{
    FolderMatches found;
    ShownPaths shown(folder, platform);
    const auto found_entry = [&shown](const WalkEntry& entry) {
        return FoundEntry{std::string(entry.name()), shown.of(entry.folder_path(), entry.name())};
    };
    walk_folder(
        folder,
        [&](const WalkEntry& entry) {
            const std::string_view name = entry.name();
            if (matches_extension_pattern(name, ".dll", platform)) {
                if (is_valid_vst_dll_in(entry.folder(), name)) {
                    found.dll.push_back(found_entry(entry));
                }
            } else if (matches_extension_pattern(name, ".vst3", platform)) {
                found.vst3.push_back(found_entry(entry));
            } else if (matches_extension_pattern(name, ".vst", platform)) {
                found.vst.push_back(found_entry(entry));
            }
            return WalkStep::go_on;
        },
        stop, access);
    return found;
}

} // namespace vireloup
