#include "compare/plugin_file_key.hpp"

#include <array>

namespace vireloup {

namespace {

bool is_key_byte(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

bool ends_with_key(std::string_view key, std::string_view suffix) noexcept
{
    return key.size() > suffix.size() && key.ends_with(suffix);
}

} // namespace

std::string plugin_file_key(std::string_view file_name)
{
    std::string key(file_name.size(), '_');
    for (std::size_t i = 0; i < file_name.size(); ++i) {
        const auto c = static_cast<unsigned char>(file_name[i]);
        if (is_key_byte(c)) {
            key[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
    }
    return key;
}

std::optional<std::string> vst2_portable_key(std::string_view file_name)
{
    // Longest first: "x.vst.so" is "x", not "x.vst".
    static constexpr std::array<std::string_view, 6> extensions = {".vst.dylib", ".vst.so", ".dylib",
                                                                   ".dll",       ".vst",    ".so"};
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
