#pragma once

#include <string>
#include <string_view>

namespace vireloup {

// Full Unicode lower-case mapping of UTF-8 text (one character may become
// several: U+0130 -> "i\u0307"; final sigma handled). Ill-formed UTF-8 (a
// file name from a foreign disk, say) comes out as U+FFFD.
std::string to_lower_full(std::string_view utf8);

} // namespace vireloup
