#include "holding/held_path.hpp"

#include <cctype>
#include <vector>

namespace vireloup {

namespace {

bool is_separator(char c, Platform platform)
{
    return c == '/' || (platform == Platform::Windows && c == '\\');
}

std::expected<std::vector<std::string_view>, std::string> components(std::string_view path, Platform platform)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end], platform)) {
            ++end;
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            return std::unexpected(std::string("a \"..\" component"));
        }
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string_view>& parts)
{
    std::string text;
    for (const std::string_view part : parts) {
        if (!text.empty()) {
            text += '/';
        }
        text += part;
    }
    return text;
}

std::expected<std::string, std::string> relative_form(std::string_view path, Platform platform)
{
    if (path.find('\0') != std::string_view::npos) {
        return std::unexpected(std::string("a NUL byte"));
    }
    std::vector<std::string_view> head;
    std::string drive;
    if (platform == Platform::Windows) {
        // "\\?\C:\..." and "\\?\UNC\server\share\..." name the same as the short forms.
        if (path.starts_with("\\\\?\\") || path.starts_with("//?/")) {
            path.remove_prefix(4);
            if (path.size() >= 4 && (path.substr(0, 3) == "UNC" || path.substr(0, 3) == "unc") &&
                is_separator(path[3], platform)) {
                path.remove_prefix(4);
                drive = "UNC";
            }
        } else if (path.size() >= 2 && is_separator(path[0], platform) && is_separator(path[1], platform)) {
            path.remove_prefix(2);
            drive = "UNC";
        }
        if (drive.empty()) {
            if (path.size() < 3 || std::isalpha(static_cast<unsigned char>(path[0])) == 0 || path[1] != ':' ||
                !is_separator(path[2], platform)) {
                return std::unexpected(std::string("not an absolute path with a drive"));
            }
            drive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
            path.remove_prefix(2);
        }
    } else if (path.empty() || path[0] != '/') {
        return std::unexpected(std::string("not an absolute path"));
    }
    auto parts = components(path, platform);
    if (!parts) {
        return std::unexpected(parts.error());
    }
    if (parts->empty()) {
        return std::unexpected(std::string("a root"));
    }
    if (drive == "UNC" && parts->size() < 3) {
        return std::unexpected(std::string("a share itself, or less"));
    }
    std::string text = drive;
    const std::string rest = joined(*parts);
    if (!text.empty() && !rest.empty()) {
        text += '/';
    }
    return text + rest;
}

} // namespace

std::expected<std::string, std::string> held_relative_path(std::string_view original, Platform platform)
{
    auto relative = relative_form(original, platform);
    if (!relative) {
        return std::unexpected(std::string(original) + ": no place in a holding folder (" + relative.error() +
                               ")");
    }
    const std::size_t slash = relative->find('/');
    const std::string_view first = std::string_view(*relative).substr(0, slash);
    // The journal, its log, their temporaries and the probes of the disk.
    if (first.starts_with("vireloup-holding.") || first.starts_with(".vireloup-")) {
        return std::unexpected(std::string(original) + ": no place in a holding folder (a name the " +
                               "holding folder keeps for itself)");
    }
    if (relative->ends_with(partial_suffix)) {
        return std::unexpected(std::string(original) + ": no place in a holding folder (a name ending in " +
                               std::string(partial_suffix) + ")");
    }
    return relative;
}

std::string held_location(const std::string& folder, const std::string& relative, Platform platform)
{
    const char separator = platform == Platform::Windows ? '\\' : '/';
    std::string path = folder;
    if (path.empty() || !is_separator(path.back(), platform)) {
        path += separator;
    }
    for (const char c : relative) {
        path += c == '/' ? separator : c;
    }
    return path;
}

bool path_is_within(std::string_view inner, std::string_view outer, Platform platform)
{
    while (outer.size() > 1 && is_separator(outer.back(), platform)) {
        outer.remove_suffix(1);
    }
    if (inner.size() < outer.size()) {
        return false;
    }
    const auto same = [platform](char a, char b) {
        if (platform != Platform::Windows) {
            return a == b;
        }
        if (is_separator(a, platform) && is_separator(b, platform)) {
            return true;
        }
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (std::size_t i = 0; i < outer.size(); ++i) {
        if (!same(inner[i], outer[i])) {
            return false;
        }
    }
    return inner.size() == outer.size() || (outer.size() == 1 && is_separator(outer[0], platform)) ||
           is_separator(outer.back(), platform) || is_separator(inner[outer.size()], platform);
}

std::optional<std::string> foreign_original(std::string_view original, Platform platform)
{
    const bool windows_form =
        (original.size() >= 3 && std::isalpha(static_cast<unsigned char>(original[0])) != 0 &&
         original[1] == ':' && is_separator(original[2], Platform::Windows)) ||
        original.starts_with("\\\\") || original.starts_with("//?/");
    const bool posix_form = original.starts_with('/') && !original.starts_with("//");
    if (platform == Platform::Windows && posix_form) {
        return std::string("it was written on Linux or macOS (it holds ") + std::string(original) +
               "); only Vireloup there can put its entries back";
    }
    if (platform != Platform::Windows && windows_form) {
        return std::string("it was written on Windows (it holds ") + std::string(original) +
               "); only Vireloup there can put its entries back";
    }
    return std::nullopt;
}

std::string parent_path(const std::string& path, Platform platform)
{
    std::size_t slash = std::string::npos;
    for (std::size_t i = path.size(); i > 0; --i) {
        if (is_separator(path[i - 1], platform)) {
            slash = i - 1;
            break;
        }
    }
    if (slash == std::string::npos || slash == 0) {
        return std::string(1, platform == Platform::Windows && slash == std::string::npos ? '\\' : '/');
    }
    // A drive's root keeps its separator: "C:\".
    if (platform == Platform::Windows && slash == 2 && path[1] == ':') {
        return path.substr(0, 3);
    }
    return path.substr(0, slash);
}

} // namespace vireloup
