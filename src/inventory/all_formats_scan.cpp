#include "inventory/all_formats_scan.hpp"

#include "common/path_text.hpp"
#include "inventory/lv2_bundle.hpp"
#include "inventory/path_rules.hpp"
#include "inventory/plugin_entry_rules.hpp"
#include "inventory/shared_object_test.hpp"
#include "inventory/vst3_module_info.hpp"

#include <filesystem>
#include <optional>

namespace vireloup {

namespace {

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

bool is_folder_through_links(const std::string& host_path)
{
    std::error_code error;
    return std::filesystem::is_directory(to_fs_path(host_path), error);
}

class EntryJudge {
public:
    EntryJudge(const ScanAccess& access, ElfKind elf_kind) : access_(access), elf_kind_(elf_kind) {}

    // The plug-in an entry of the given kind is, if it is one.
    std::optional<InstalledPlugin> judge(EntryKind kind, std::string_view name, const std::string& host_path,
                                         std::string shown_path, bool is_folder) const
    {
        if (kind == EntryKind::Dll && !is_valid_vst_dll_with(host_path, *access_.files)) {
            return std::nullopt;
        }
        if (kind == EntryKind::So && !is_vst2_shared_object(host_path, elf_kind_)) {
            return std::nullopt;
        }
        InstalledPlugin plugin{format_of(kind), std::string(name), std::move(shown_path), {}, {}};
        PluginIds ids;
        // A link may lead to a bundle: read through it, as a host would.
        if (kind == EntryKind::Vst3 && (is_folder || is_folder_through_links(host_path))) {
            ids = read_vst3_bundle_ids(host_path, *access_.files);
        } else if (kind == EntryKind::Lv2 && (is_folder || is_folder_through_links(host_path))) {
            ids = read_lv2_bundle_ids(host_path);
        }
        plugin.ids = std::move(ids.ids);
        plugin.names = std::move(ids.names);
        return plugin;
    }

private:
    const ScanAccess& access_;
    ElfKind elf_kind_;
};

void scan_tree(const std::string& folder, Platform platform, const EntryJudge& judge,
               const ScanAccess& access, const std::stop_token& stop, std::vector<InstalledPlugin>& found)
{
    const std::string root_shown = native_folder_form(folder, platform);
    const std::string root_name = final_component(folder, host_platform());
    const std::optional<EntryKind> root_kind = entry_kind_of(root_name, platform);
    if (root_kind && is_bundle_kind(*root_kind)) {
        if (is_folder_through_links(folder)) {
            if (auto plugin = judge.judge(*root_kind, root_name, folder, root_shown, true)) {
                found.push_back(std::move(*plugin));
            }
            return;
        }
    }

    std::vector<PendingFolder> pending{{folder, root_shown}};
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
            const std::optional<EntryKind> kind = entry_kind_of(name, platform);
            if (kind) {
                if (auto plugin = judge.judge(*kind, name, host_child(current.host_path, name),
                                              shown_prefix + std::string(name), is_folder)) {
                    found.push_back(std::move(*plugin));
                }
            }
            if (is_folder && !(kind && is_bundle_kind(*kind))) {
                sub_folders.emplace_back(name);
            }
            return true;
        };
        access.lister(current.host_path, root, visit);
        root = false;
        for (auto it = sub_folders.rbegin(); it != sub_folders.rend(); ++it) {
            pending.push_back({host_child(current.host_path, *it), shown_prefix + *it});
        }
    }
}

} // namespace

std::vector<InstalledPlugin> scan_all_formats_with(const std::vector<std::string>& folders, Platform platform,
                                                   const ScanAccess& access, ElfKind elf_kind,
                                                   const std::stop_token& stop)
{
    std::vector<InstalledPlugin> found;
    const EntryJudge judge(access, elf_kind);
    for (const std::string& folder : folders) {
        if (stop.stop_requested()) {
            break;
        }
        scan_tree(folder, platform, judge, access, stop, found);
    }
    return found;
}

std::vector<InstalledPlugin> scan_all_formats(const std::vector<std::string>& folders, Platform platform,
                                              std::stop_token stop)
{
    return scan_all_formats_with(folders, platform, ScanAccess{}, host_elf_kind(), stop);
}

} // namespace vireloup
