#include "inventory/all_formats_scan.hpp"

#include "common/folder_walk.hpp"
#include "common/path_text.hpp"
#include "inventory/dll_export_test.hpp"
#include "inventory/lv2_bundle.hpp"
#include "inventory/path_rules.hpp"
#include "inventory/plugin_entry_rules.hpp"
#include "inventory/shared_object_test.hpp"
#include "inventory/vst3_module_info.hpp"

#include <optional>

namespace vireloup {

namespace {

std::string host_child(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Whether the entry is a folder, or a link to one: a linked bundle is read
// through the link, as a host would.
bool leads_to_folder(const OpenFolder& folder, std::string_view name, bool is_folder)
{
    if (is_folder) {
        return true;
    }
    const std::optional<EntryStatus> status = folder.status(name, true);
    return status && status->type == EntryType::folder;
}

class EntryJudge {
public:
    EntryJudge(FolderAccess access, ElfKind elf_kind) : access_(access), elf_kind_(elf_kind) {}

    // The plug-in an entry of the given kind is, if it is one. `folder` holds
    // the entry under `name`, a relative path; `file` is the entry's own name;
    // `host_path` reaches it from the working folder.
    std::optional<InstalledPlugin> judge(EntryKind kind, const OpenFolder& folder, std::string_view name,
                                         std::string_view file, const std::string& host_path,
                                         std::string shown_path, bool is_folder) const
    {
        if (kind == EntryKind::Dll && !is_vst2_dll_in(folder, name)) {
            return std::nullopt;
        }
        if (kind == EntryKind::So && !is_vst2_shared_object_in(folder, name, elf_kind_)) {
            return std::nullopt;
        }
        InstalledPlugin plugin{format_of(kind), std::string(file), std::move(shown_path), {}, {}};
        PluginIds ids;
        if (kind == EntryKind::Vst3 && leads_to_folder(folder, name, is_folder)) {
            ids = read_vst3_bundle_ids_in(folder, name);
        } else if (kind == EntryKind::Lv2 && leads_to_folder(folder, name, is_folder)) {
            // lilv takes a path: the one place that reads by full path.
            ids = read_lv2_bundle_ids(host_path);
        }
        plugin.ids = std::move(ids.ids);
        plugin.names = std::move(ids.names);
        return plugin;
    }

    [[nodiscard]] FolderAccess folder_access() const { return access_; }

private:
    FolderAccess access_;
    ElfKind elf_kind_;
};

void scan_tree(const std::string& folder, Platform platform, const EntryJudge& judge,
               const std::stop_token& stop, std::vector<InstalledPlugin>& found)
{
    if (folder.find('\0') != std::string::npos) {
        return; // names no file: never cut short at the NUL in a system call
    }
    const std::string root_name = final_component(folder, host_platform());
    const std::optional<EntryKind> root_kind = entry_kind_of(root_name, platform);
    if (root_kind && is_bundle_kind(*root_kind)) {
        const std::unique_ptr<OpenFolder> working = judge.folder_access()();
        if (leads_to_folder(*working, folder, false)) {
            if (auto plugin = judge.judge(*root_kind, *working, folder, root_name, folder,
                                          native_folder_form(folder, platform), true)) {
                found.push_back(std::move(*plugin));
            }
            return;
        }
    }

    ShownPaths shown(folder, platform);
    walk_folder(
        folder,
        [&](const WalkEntry& entry) {
            const std::optional<EntryKind> kind = entry_kind_of(entry.name(), platform);
            if (!kind) {
                return WalkStep::go_on;
            }
            if (auto plugin = judge.judge(*kind, entry.folder(), entry.name(), entry.name(),
                                          host_child(folder, entry.relative_path()),
                                          shown.of(entry.folder_path(), entry.name()), entry.is_folder())) {
                found.push_back(std::move(*plugin));
            }
            // A bundle is one plug-in: nothing inside it is one of its own.
            return is_bundle_kind(*kind) ? WalkStep::skip_contents : WalkStep::go_on;
        },
        stop, judge.folder_access());
}

} // namespace

std::vector<InstalledPlugin> scan_all_formats_with(const std::vector<std::string>& folders, Platform platform,
                                                   FolderAccess access, ElfKind elf_kind,
                                                   const std::stop_token& stop)
{
    std::vector<InstalledPlugin> found;
    const EntryJudge judge(access, elf_kind);
    for (const std::string& folder : folders) {
        if (stop.stop_requested()) {
            break;
        }
        scan_tree(folder, platform, judge, stop, found);
    }
    return found;
}

std::vector<InstalledPlugin> scan_all_formats(const std::vector<std::string>& folders, Platform platform,
                                              std::stop_token stop)
{
    return scan_all_formats_with(folders, platform, native_folder_access(), host_elf_kind(), stop);
}

} // namespace vireloup
