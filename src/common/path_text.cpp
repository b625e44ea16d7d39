/*
 * Converts between UTF-8 text and file-system paths, makes paths absolute and picks out a path's
 * last component. That last task works on the text alone, with the platform as a parameter, so
 * Windows rules can be applied on any system. For Windows, the drive or share prefix is measured
 * and cut off first, so it is never returned as a component.
 */
#include "common/path_text.hpp"

namespace vireloup {

std::filesystem::path to_fs_path(std::string_view utf8)
{
    // The char8_t string makes std::filesystem read the bytes as UTF-8; plain char would mean the
    // native narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_fs_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string absolute_path(std::string_view path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(to_fs_path(path), error);
    if (error || path.empty()) {
        return std::string(path);
    }
    std::filesystem::path cleaned;
    for (const auto& part : absolute) {
        // A trailing separator shows up as an empty last part, so skipping empty parts drops it.
        if (!part.empty() && part != ".") {
            cleaned /= part;
        }
    }
    return from_fs_path(cleaned);
}

namespace {

bool is_separator(char c, Platform platform)
{
    return c == '/' || (platform == Platform::Windows && c == '\\');
}

bool is_drive_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Skips one component starting at `at` and the separator after it.
std::size_t skip_component(std::string_view path, std::size_t at, Platform platform)
{
    while (at < path.size() && !is_separator(path[at], platform)) {
        ++at;
    }
    // With no separator left this is path.size(), still a valid offset for the next call and for
    // remove_prefix.
    return at < path.size() ? at + 1 : at;
}

// Length of the part of a Windows path that names a drive or share rather
// than a folder on it: "C:", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\".
std::size_t windows_root_length(std::string_view path)
{
    constexpr Platform win = Platform::Windows;
    if (path.size() >= 2 && is_separator(path[0], win) && is_separator(path[1], win)) {
        std::size_t at = 2;
        const bool device =
            path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_separator(path[3], win);
        if (!device) {
            // For "\\server\share\x", `at` goes from 2 to 9, and the share's end gives 15.
            at = skip_component(path, at, win);   // server
            return skip_component(path, at, win); // share
        }
        at = 4;
        const std::string_view rest = path.substr(at);
        if (rest.size() >= 2 && is_drive_letter(rest[0]) && rest[1] == ':') {
            return at + 2;
        }
        if (rest.size() >= 3 && (rest.substr(0, 3) == "UNC" || rest.substr(0, 3) == "unc") &&
            (rest.size() == 3 || is_separator(rest[3], win))) {
            at = skip_component(path, at, win); // UNC
            at = skip_component(path, at, win); // server
            return skip_component(path, at, win);
        }
        return skip_component(path, at, win); // the device's name
    }
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
        // The separator after the drive is not counted; final_component trims it.
        return 2;
    }
    return 0;
}

} // namespace

std::string final_component(std::string_view path, Platform platform)
{
    if (platform == Platform::Windows) {
        path.remove_prefix(windows_root_length(path));
    }
    // "C:\Audio\VST\" arrives as "\Audio\VST\": end drops to 10, begin to 7, giving "VST". With
    // separators only, end reaches 0 and the result is empty.
    std::size_t end = path.size();
    while (end > 0 && is_separator(path[end - 1], platform)) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && !is_separator(path[begin - 1], platform)) {
        --begin;
    }
    return std::string(path.substr(begin, end - begin));
}

} // namespace vireloup
