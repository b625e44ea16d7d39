#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// A plug-in file name as Reaper compares it: its cache key (every byte other
// than an ASCII letter, digit or '.' made '_') with ASCII letters lower-cased,
// so "FabFilter Pro-Q 3.vst3" and "fabfilter_pro_q_3.VST3" are one key.
std::string plugin_file_key(std::string_view file_name);

// The key of a VST2 file name without its system's extension, the part that
// stays the same when a project moves between systems: "reaeq.dll",
// "reaeq.vst.so", "reaeq.vst.dylib", "ReaEQ.vst" all give "reaeq". Empty
// when the name carries none of these extensions (a ".vst3" is the same file
// name on every system).
std::optional<std::string> vst2_portable_key(std::string_view file_name);

} // namespace vireloup
