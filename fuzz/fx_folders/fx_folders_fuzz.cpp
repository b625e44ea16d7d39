// Feeds arbitrary bytes to the reader of Reaper's FX folders. It must never
// crash or hang, and what it gives must hold to its rules: every entry has
// a folder name and a non-empty item that is a line's text (no line break).
#include "reaper/fx_folders.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto items = vireloup::parse_fx_folders(text);
    require(items.size() <= size);
    for (const auto& item : items) {
        require(!item.folder.empty());
        require(!item.item.empty());
        require(item.item.find('\n') == std::string::npos);
        require(item.item.size() <= size);
    }
    return 0;
}
