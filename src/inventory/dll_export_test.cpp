#include "inventory/dll_export_test.hpp"

#include "inventory/pe_rules.hpp"

namespace vireloup {

bool is_vst2_dll_in(const OpenFolder& folder, std::string_view name)
{
    const std::unique_ptr<OpenFile> file = folder.open_plain_file(name);
    if (!file) {
        return false;
    }
    return pe_exports_vst2_entry(
        [&file](std::uint64_t offset, std::span<char> buffer) { return file->read_at(offset, buffer); });
}

} // namespace vireloup
