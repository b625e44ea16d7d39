#pragma once

#include <string>
#include <string_view>

namespace vireloup {

// Full Unicode lower-case mapping of UTF-8 text (one character may become
// several: U+0130 -> "i\u0307"; final sigma handled). Invalid UTF-8 input is
// never produced by the project's own readers; any such bytes are dropped.
std::string to_lower_full(std::string_view utf8);

} // namespace vireloup
