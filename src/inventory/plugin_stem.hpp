#pragma once

#include <string>
#include <string_view>

namespace vireloup {

// The inventory key of a found entry: its name without the last extension.
// When what precedes the last dot is empty or only dots, the whole name:
// "My.Plugin.vst3" -> "My.Plugin", ".dll" -> ".dll", "...vst" -> "...vst".
// Nothing is trimmed or case-folded.
std::string plugin_stem(std::string_view name);

} // namespace vireloup
