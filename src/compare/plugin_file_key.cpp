/*
 * Reduces plug-in file names to keys that can be compared as plain strings. The portable VST2 key
 * builds on the full key and then cuts one known extension off its end.
 */
#include "compare/plugin_file_key.hpp"

#include "reaper/plugin_cache.hpp"

#include <array>

namespace vireloup {

namespace {

// The strict comparison means a name that is only ".dll" gets no portable key, so a returned key
// is never empty.
bool ends_with_key(std::string_view key, std::string_view suffix) noexcept
{
    return key.size() > suffix.size() && key.ends_with(suffix);
}

} // namespace

std::string plugin_file_key(std::string_view file_name)
{
    std::string key = mangle_cache_key(file_name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return key;
}

std::optional<std::string> vst2_portable_key(std::string_view file_name)
{
    // Longest first: "x.vst.so" is "x", not "x.vst".
    static constexpr std::array<std::string_view, 6> extensions = {".vst.dylib", ".vst.so", ".dylib",
                                                                   ".dll",       ".vst",    ".so"};
    // Lower-casing first lets the lower-case list match "ReaEQ.DLL": "reaeq.dll" has 9 characters,
    // less 4 leaves "reaeq".
    std::string key = plugin_file_key(file_name);
    for (const auto extension : extensions) {
        if (ends_with_key(key, extension)) {
            key.resize(key.size() - extension.size());
            return key;
        }
    }
    return std::nullopt;
}

} // namespace vireloup
