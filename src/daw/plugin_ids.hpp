#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// The ID forms the readers of other DAWs' projects meet, turned into the
// forms FxReference keeps (fx_reference.hpp).

// A 32-bit ID written in decimal, signed or not ("-1", "4294967295"), as
// an unsigned decimal number; nullopt for anything else.
std::optional<std::string> unsigned_decimal_id(std::string_view text);

// A class ID of 32 hex digits, bare or as a GUID ("{5653545A-6E45-...}",
// dashes and braces as a GUID places them), as 32 upper-case hex digits;
// nullopt for anything else.
std::optional<std::string> class_id_hex(std::string_view text);

// Four 32-bit words (Ableton's Fields.0 to Fields.3), each as 8 upper-case
// hex digits, most significant first.
std::string class_id_of_words(const std::array<std::uint32_t, 4>& words);

// The 32-bit number of a four-character code ("aufx"), or nullopt.
std::optional<std::uint32_t> four_char_code(std::string_view text);

// Sets `member` to `text` unless the text is empty.
inline void set_if_present(std::optional<std::string>& member, std::string_view text)
{
    if (!text.empty()) {
        member = std::string(text);
    }
}

// A path's last component, after its last '/' or '\' (trailing separators,
// as a macOS bundle's path may end, passed over).
std::string_view last_path_component(std::string_view path);

} // namespace vireloup
