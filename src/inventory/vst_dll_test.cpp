#include "common/path_text.hpp"
#include "inventory/file_access.hpp"
#include "inventory/plugin_inventory.hpp"

#include <memory>

namespace vireloup {

const FileAccess& native_file_access()
{
#if defined(_WIN32)
    return portable_file_access;
#else
    return posix_file_access;
#endif
}

bool is_valid_vst_dll_with(const std::string& file_path, const FileAccess& access)
{
    // Cheapest first: the name needs no disk access, the size only metadata.
    if (has_blacklisted_name(final_component(file_path, host_platform()))) {
        return false;
    }
    const std::optional<std::uint64_t> size = access.size_of(file_path);
    if (size && *size < min_plugin_size) {
        return false;
    }
    const std::size_t wanted = head_bytes_to_read(size);
    const auto buffer = std::make_unique_for_overwrite<char[]>(wanted);
    const HeadRead head = access.read_head(file_path, std::span<char>(buffer.get(), wanted));
    return judge_dll_head(size, head);
}

bool is_valid_vst_dll(const std::string& file_path)
{
    return is_valid_vst_dll_with(file_path, native_file_access());
}

} // namespace vireloup
