// Feeds arbitrary bytes to the files mode's DLL test. It must never crash,
// hang or read outside the bytes (the reader checks every offset), and a
// file it accepts must hold what makes a plug-in: "MZ" at its start, "PE\0\0"
// where its header points, and one of the entry point names followed by NUL.
#include "inventory/pe_rules.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!vireloup::pe_exports_vst2_entry(bytes)) {
        return 0;
    }
    const bool named = std::ranges::any_of(vireloup::vst2_dll_entry_names, [&](std::string_view name) {
        return bytes.find(std::string(name) + '\0') != std::string_view::npos;
    });
    if (!bytes.starts_with("MZ") || bytes.find(std::string_view("PE\0\0", 4)) == std::string_view::npos ||
        !named) {
        std::abort();
    }
    return 0;
}
