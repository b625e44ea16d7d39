#include "common/path_text.hpp"

namespace vireloup {

std::filesystem::path to_fs_path(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_fs_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

namespace {

bool is_separator(char c, Platform platform)
{
    return c == '/' || (platform == Platform::Windows && c == '\\');
}

} // namespace

std::string final_component(std::string_view path, Platform platform)
{
    std::size_t end = path.size();
    while (end > 0 && is_separator(path[end - 1], platform)) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && !is_separator(path[begin - 1], platform)) {
        --begin;
    }
    std::string_view last = path.substr(begin, end - begin);
    if (platform == Platform::Windows && begin == 0) {
        // "C:" or "C:name": the drive is no component of its own.
        if (last.size() >= 2 && last[1] == ':') {
            last.remove_prefix(2);
        }
    }
    if (platform == Platform::Windows && begin == 2 && path.size() >= 2 && is_separator(path[0], platform) &&
        is_separator(path[1], platform)) {
        // "\\server" alone names no folder.
        return {};
    }
    return std::string(last);
}

} // namespace vireloup
