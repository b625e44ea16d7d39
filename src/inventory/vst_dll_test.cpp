/*
 * Decides whether a file is a plug-in library, rejecting by name, then by size, and reading the
 * head of the file only when both let it through. The two path versions end in the folder version.
 */
#include "inventory/vst_dll_test.hpp"

#include "common/path_text.hpp"
#include "inventory/plugin_inventory.hpp"
#include "inventory/vst_dll_rules.hpp"

#include <memory>

namespace vireloup {

bool is_valid_vst_dll_in(const OpenFolder& folder, std::string_view name)
{
    // Cheapest first: the name needs no disk access, the size only metadata.
    if (has_blacklisted_name(final_component(name, host_platform()))) {
        return false;
    }
    const std::optional<EntryStatus> status = folder.status(name, true);
    // Without a status the size stays empty: the minimum-size test is skipped, and the head is
    // still read and judged.
    const std::optional<std::uint64_t> size =
        status ? std::optional<std::uint64_t>(status->size) : std::nullopt;
    if (size && *size < min_plugin_size) {
        return false;
    }
    const std::size_t wanted = head_bytes_to_read(size);
    const auto buffer = std::make_unique_for_overwrite<char[]>(wanted);
    const HeadRead head = folder.read_head(name, std::span<char>(buffer.get(), wanted));
    return judge_dll_head(size, head);
}

bool is_valid_vst_dll_with(const std::string& file_path, FolderAccess access)
{
    // The whole path serves as the entry name.
    return is_valid_vst_dll_in(*access(), file_path);
}

bool is_valid_vst_dll(const std::string& file_path)
{
    return is_valid_vst_dll_with(file_path, native_folder_access());
}

} // namespace vireloup
