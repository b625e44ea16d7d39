#include "inventory/plugin_walk.hpp"

#include "inventory/path_rules.hpp"

namespace vireloup {

namespace {

// A folder waiting to be listed: how to open it, and how the paths found in
// it are shown.
struct PendingFolder {
    std::string host_path;
    std::string shown_path;
};

std::string host_child(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

} // namespace

FolderMatches find_plugin_entries(const std::string& folder, Platform platform, const ScanAccess& access,
                                  const std::stop_token& stop)
{
    FolderMatches found;
    std::vector<PendingFolder> pending{{folder, native_folder_form(folder, platform)}};
    std::vector<std::string> sub_folders;
    bool root = true;

    while (!pending.empty() && !stop.stop_requested()) {
        const PendingFolder current = std::move(pending.back());
        pending.pop_back();
        sub_folders.clear();
        const std::string shown_prefix = join_below(current.shown_path, "", platform);

        const auto visit = [&](std::string_view name, bool is_folder) {
            if (stop.stop_requested()) {
                return false;
            }
            if (matches_extension_pattern(name, ".dll", platform)) {
                const std::string host_path = host_child(current.host_path, name);
                if (is_valid_vst_dll_with(host_path, *access.files)) {
                    found.dll.push_back({std::string(name), shown_prefix + std::string(name)});
                }
            } else if (matches_extension_pattern(name, ".vst3", platform)) {
                found.vst3.push_back({std::string(name), shown_prefix + std::string(name)});
            } else if (matches_extension_pattern(name, ".vst", platform)) {
                found.vst.push_back({std::string(name), shown_prefix + std::string(name)});
            }
            if (is_folder) {
                sub_folders.emplace_back(name);
            }
            return true;
        };
        // The listed folder may be reached through a link; nothing below it is.
        access.lister(current.host_path, root, visit);
        root = false;

        // Reversed, so that the first sub-folder listed is the next one walked.
        for (auto it = sub_folders.rbegin(); it != sub_folders.rend(); ++it) {
            pending.push_back({host_child(current.host_path, *it), shown_prefix + *it});
        }
    }
    return found;
}

} // namespace vireloup
