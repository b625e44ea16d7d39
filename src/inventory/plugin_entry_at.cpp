#include "inventory/plugin_entry_at.hpp"

#include "common/folder_access.hpp"
#include "common/path_text.hpp"
#include "inventory/dll_export_test.hpp"
#include "inventory/plugin_entry_rules.hpp"
#include "inventory/shared_object_test.hpp"

namespace vireloup {

std::optional<PluginFormat> plugin_entry_format(const std::string& path, Platform platform)
{
    const std::string name = final_component(path, host_platform());
    const std::optional<EntryKind> kind = entry_kind_of(name, platform);
    if (!kind || name.empty() || path.size() <= name.size()) {
        return std::nullopt;
    }
    std::string parent = path.substr(0, path.size() - name.size());
    while (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\')) {
        parent.pop_back();
    }
    const std::unique_ptr<OpenFolder> folder = open_folder_path(parent);
    if (!folder || !folder->status(name, false)) {
        return std::nullopt;
    }
    if (*kind == EntryKind::Dll && !is_vst2_dll_in(*folder, name)) {
        return std::nullopt;
    }
    if (*kind == EntryKind::So && !is_vst2_shared_object_in(*folder, name)) {
        return std::nullopt;
    }
    return format_of(*kind);
}

} // namespace vireloup
