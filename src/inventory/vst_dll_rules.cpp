#include "inventory/vst_dll_rules.hpp"

#include "common/unicode_text.hpp"

#include <algorithm>
#include <string>

namespace vireloup {

bool has_blacklisted_name(std::string_view file_name)
{
    const std::string lowered = to_lower_full(file_name);
    return std::ranges::any_of(system_dlls_blacklist, [&lowered](std::string_view entry) {
        return lowered.find(entry) != std::string::npos;
    });
}

std::size_t head_bytes_to_read(std::optional<std::uint64_t> size)
{
    if (!size) {
        return 2;
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(*size, signature_window));
}

bool judge_dll_head(std::optional<std::uint64_t> size, const HeadRead& head)
{
    if (!head.opened) {
        return true;
    }
    if (head.bytes.size() < 2) {
        // Too short for a header: a failure counts as a plug-in, an early
        // end of the file does not.
        return head.read_failed;
    }
    if (!head.bytes.starts_with("MZ")) {
        return false;
    }
    if (head.read_failed || !size) {
        return true;
    }
    const bool signed_plugin = std::ranges::any_of(vst_signatures, [&head](std::string_view signature) {
        return head.bytes.find(signature) != std::string_view::npos;
    });
    return signed_plugin || *size > large_plugin_size;
}

} // namespace vireloup
