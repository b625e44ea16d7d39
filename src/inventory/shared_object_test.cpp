#include "inventory/shared_object_test.hpp"

namespace vireloup {

bool is_vst2_shared_object_in(const OpenFolder& folder, std::string_view name, ElfKind kind)
{
    const std::unique_ptr<OpenFile> file = folder.open_plain_file(name);
    if (!file) {
        return false;
    }
    return exports_vst2_entry(
        [&file](std::uint64_t offset, std::span<char> buffer) { return file->read_at(offset, buffer); },
        kind);
}

bool is_vst2_shared_object(const std::string& path, ElfKind kind)
{
    return is_vst2_shared_object_in(*native_folder_access()(), path, kind);
}

} // namespace vireloup
