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

void end_as_folder(std::string& path, Platform platform)
{
    const bool bare_drive =
        platform == Platform::Windows && path.size() == 2 && is_drive_letter(path[0]) && path[1] == ':';
    if (!path.empty() && !is_separator(path.back(), platform) && !bare_drive) {
        path += native_separator(platform);
    }
}

std::string join_below(std::string_view native_folder, std::string_view relative, Platform platform)
{
    std::string path(native_folder);
    end_as_folder(path, platform);
    path += relative;
    return path;
}

ShownPaths::ShownPaths(std::string_view listed_folder, Platform platform)
    : platform_(platform), prefix_(join_below(native_folder_form(listed_folder, platform), "", platform)),
      root_size_(prefix_.size())
{
}

std::string ShownPaths::of(std::string_view folder_path, std::string_view name)
{
    // The components shared with the folder asked about last keep their
    // prefix: a walk moves one folder at a time, so each path costs its own
    // length, not its depth times its length.
    const std::size_t common = static_cast<std::size_t>(
        std::ranges::mismatch(folder_path, std::string_view(folder_path_)).in1 - folder_path.begin());
    while (!components_.empty()) {
        const std::size_t end = components_.back().path_end;
        if (end <= common && (end == folder_path.size() || folder_path[end] == '/')) {
            break;
        }
        components_.pop_back();
    }
    prefix_.resize(components_.empty() ? root_size_ : components_.back().prefix_end);
    std::size_t at = components_.empty() ? 0 : components_.back().path_end + 1;
    while (at < folder_path.size()) {
        const std::size_t end = std::min(folder_path.find('/', at), folder_path.size());
        prefix_ += folder_path.substr(at, end - at);
        end_as_folder(prefix_, platform_);
        components_.push_back({end, prefix_.size()});
        at = end + 1;
    }
    folder_path_ = folder_path;
    std::string path;
    path.reserve(prefix_.size() + name.size());
    path += prefix_;
    path += name;
    return path;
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
