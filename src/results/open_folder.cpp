/*
 * Builds the program call that shows an entry in the platform's file manager, and works out the
 * parent folder from the path's text alone.
 */
#include "results/open_folder.hpp"

#include <algorithm>
#include <string_view>

namespace vireloup {

std::string containing_folder(Platform platform, const std::string& path)
{
    const std::string_view separators = platform == Platform::Windows ? "\\/" : "/";
    std::string_view text = path;
    // Stopping at one character keeps "/" from becoming empty.
    while (text.size() > 1 && separators.find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    const std::size_t last = text.find_last_of(separators);
    if (last == std::string_view::npos) {
        return ".";
    }
    // "C:\x" -> "C:\", "/x" -> "/".
    const bool at_root = last == 0 || (platform == Platform::Windows && last == 2 && text[1] == ':');
    // At the root the separator stays, since "C:" alone means the drive's current folder.
    // Elsewhere it goes: "/a/b/" gives "/a".
    return std::string(text.substr(0, at_root ? last + 1 : last));
}

ProgramCall open_containing_folder(Platform platform, const std::string& path)
{
    switch (platform) {
    case Platform::Windows: {
        // Explorer reads the path after "/select," in Windows form, as the
        // next argument (spaces and commas included).
        std::string native = path;
        std::ranges::replace(native, '/', '\\');
        return {"explorer", {"/select,", native}};
    }
    case Platform::MacOS:
        return {"open", {"-R", path}};
    case Platform::Linux:
        // Linux shares the return below the switch, which passes the folder instead of the entry.
        break;
    }
    return {"xdg-open", {containing_folder(platform, path)}};
}

} // namespace vireloup
