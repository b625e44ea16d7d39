#include "inventory/path_rules.hpp"

#include <algorithm>

namespace vireloup {

namespace {

bool is_separator(char c, Platform platform)
{
    return c == '/' || (platform == Platform::Windows && c == '\\');
}

bool is_drive_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct SplitRoot {
    std::string root;      // in native form, may be empty
    std::string_view rest; // what follows the root
};

// Separates what names the starting point (a root, a drive, a share) from
// the folders below it, so the components can be cleaned uniformly.
SplitRoot split_root(std::string_view folder, Platform platform)
{
    const char sep = native_separator(platform);
    std::size_t at = 0;
    std::string root;
    if (platform == Platform::Windows) {
        if (folder.size() >= 2 && is_separator(folder[0], platform) && is_separator(folder[1], platform)) {
            // A share or a device path: its leading pair of separators is
            // part of its name. "\\.\" and "\\?\" keep their marker too,
            // although it looks like a "." component.
            root = {sep, sep};
            at = 2;
            while (at < folder.size() && is_separator(folder[at], platform)) {
                ++at;
            }
            if (at + 1 <= folder.size() && (folder[at] == '.' || folder[at] == '?') &&
                (at + 1 == folder.size() || is_separator(folder[at + 1], platform))) {
                root += folder[at];
                root += sep;
                ++at;
            }
            return {root, folder.substr(at)};
        }
        if (folder.size() >= 2 && is_drive_letter(folder[0]) && folder[1] == ':') {
            root = std::string(folder.substr(0, 2));
            at = 2;
        }
    }
    if (at < folder.size() && is_separator(folder[at], platform)) {
        root += sep;
    }
    return {root, folder.substr(at)};
}

} // namespace

std::string native_folder_form(std::string_view folder, Platform platform)
{
    const char sep = native_separator(platform);
    SplitRoot split = split_root(folder, platform);
    std::string result = std::move(split.root);
    const std::size_t root_size = result.size();
    bool had_dot = false;

    std::string_view rest = split.rest;
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end], platform)) {
            ++end;
        }
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (component.empty()) {
            continue;
        }
        if (component == ".") {
            had_dot = true;
            continue;
        }
        if (result.size() > root_size) {
            result += sep;
        }
        result += component; // a bare drive takes its first folder directly: "C:x"
    }
    if (result.empty() && had_dot) {
        return ".";
    }
    return result;
}

std::string join_below(std::string_view native_folder, std::string_view relative, Platform platform)
{
    std::string path(native_folder);
    const bool bare_drive = platform == Platform::Windows && native_folder.size() == 2 &&
                            is_drive_letter(native_folder[0]) && native_folder[1] == ':';
    if (!path.empty() && !is_separator(path.back(), platform) && !bare_drive) {
        path += native_separator(platform);
    }
    path += relative;
    return path;
}

ShownPaths::ShownPaths(std::string_view listed_folder, Platform platform)
    : platform_(platform), root_prefix_(join_below(native_folder_form(listed_folder, platform), "", platform))
{
}

std::string ShownPaths::of(std::string_view folder_path, std::string_view name)
{
    if (!known_ || folder_path != folder_path_) {
        prefix_ = root_prefix_;
        std::string_view rest = folder_path;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('/'), rest.size());
            prefix_ = join_below(prefix_ + std::string(rest.substr(0, end)), "", platform_);
            rest.remove_prefix(std::min(rest.size(), end + 1));
        }
        folder_path_ = folder_path;
        known_ = true;
    }
    return prefix_ + std::string(name);
}

bool matches_extension_pattern(std::string_view name, std::string_view extension, Platform platform)
{
    if (name.size() < extension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - extension.size());
    if (platform != Platform::Windows) {
        return tail == extension;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (ascii_lower(tail[i]) != extension[i]) {
            return false;
        }
    }
    return true;
}

} // namespace vireloup
